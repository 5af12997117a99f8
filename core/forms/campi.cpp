/*
 * Reads what the user typed in the registry windows: numbers the Italian way, whole numbers in a
 * range, and the literals written for decimal boxes. formFields first turns every decimal box into
 * a literal, then clears those boxes' tags so the binders collect them as plain text, and finally
 * writes the literals over what the binders collected. checkOnLeave attaches a LeaveCheck that
 * lives as a child of its box.
 */
#include "campi.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "binders/binders.h"
#include "binders/typedinput.h"
#include "dal/literals.h"

namespace Registries {

namespace {

bool isDecimalBox(const QWidget *w) {
  return qobject_cast<const QLineEdit *>(w) && DAL::NormalizzaNome(DAL::tagOf(w)) == QLatin1String("DECIMAL");
}

// Runs the check once the focus has moved on, so the message box never opens in the middle of
// the focus change.
class LeaveCheck : public QObject {
 public:
  LeaveCheck(QLineEdit *box, std::function<bool(const QString &)> valid, std::function<void()> refuse)
      : QObject(box), box_(box), valid_(std::move(valid)), refuse_(std::move(refuse)) {
    // The filter is the box's child, so it is deleted with the box and needs no other owner.
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != box_ || event->type() != QEvent::FocusOut) return false;
    // Another window taking the focus (a message box, a menu) is no leaving of the box.
    switch (static_cast<QFocusEvent *>(event)->reason()) {
      case Qt::ActiveWindowFocusReason:
      case Qt::PopupFocusReason:
      case Qt::MenuBarFocusReason: return false;
      default: break;
    }
    // A zero timer runs the check after the focus change has finished. box_ is a QPointer, so a
    // box deleted in the meantime is skipped. The filter still returns false, so the box gets its
    // focus-out as usual.
    QTimer::singleShot(0, this, [this] {
      if (!box_ || box_->isReadOnly() || !box_->isVisible()) return;
      if (valid_(box_->text())) return;
      refuse_();
      box_->setFocus();
    });
    return false;
  }

 private:
  QPointer<QLineEdit> box_;
  std::function<bool(const QString &)> valid_;
  std::function<void()> refuse_;
};

}  // namespace

std::optional<double> readNumber(const QString &text) {
  double value = 0;
  if (!DAL::parseNumber(text, value)) return std::nullopt;
  return value;
}

std::optional<int> readWhole(const QString &text, int min, int max) {
  // At most nine digits keeps every match within int range, so toInt cannot overflow. For example,
  // " -12 " gives -12, while "1,5" and "1234567890" give nullopt.
  static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d{1,9}\\s*$"));
  if (!whole.match(text).hasMatch()) return std::nullopt;
  const int value = text.trimmed().toInt();
  if (value < min || value > max) return std::nullopt;
  return value;
}

// The 'g' format with 15 significant digits turns 22.5 into "22.5" and 1234.5 into "1234.5".
QString numberLiteral(double value) { return QString::number(value, 'g', 15); }

QString decimalLiteral(QLineEdit *box) {
  if (box->text().isEmpty()) return QStringLiteral("NULL");
  const auto value = readNumber(box->text());
  if (!value)
    throw DAL::FieldError(box, DAL::FieldCaption(box),
                          QStringLiteral("\"%1\" non è un numero valido").arg(box->text()));
  return numberLiteral(*value);
}

DAL::FieldSet formFields(QWidget *window) {
  QList<QLineEdit *> decimals;
  QStringList literals;
  for (QWidget *w : DAL::DataControls(window)) {
    if (!isDecimalBox(w)) continue;
    auto *box = static_cast<QLineEdit *>(w);
    // Every literal is built before any tag is cleared, so a box holding no number throws while
    // all tags are still intact.
    literals << decimalLiteral(box);
    decimals << box;
  }
  // The binders take "1.234,50" for no number: they collect these boxes untagged, as plain
  // text, and the numbers read above replace what they collect.
  QVariantList tags;
  for (QLineEdit *box : decimals) {
    tags << box->property("tag");
    box->setProperty("tag", QVariant());
  }
  const auto restoreTags = [&] {
    for (int i = 0; i < decimals.size(); ++i) decimals[i]->setProperty("tag", tags[i]);
  };
  DAL::FieldSet fields;
  // The tags are restored whether FormToDictionary throws or returns, so the window's boxes always
  // keep them.
  try {
    fields = DAL::FormToDictionary(window);
  } catch (...) {
    restoreTags();
    throw;
  }
  restoreTags();
  // decimals and literals were filled together in one loop, so index i pairs each box with its own
  // literal.
  for (int i = 0; i < decimals.size(); ++i) fields.setItem(decimals[i]->objectName(), literals[i]);
  return fields;
}

void checkOnLeave(QLineEdit *box, std::function<bool(const QString &)> valid, std::function<void()> refuse) {
  new LeaveCheck(box, std::move(valid), std::move(refuse));
}

}  // namespace Registries
