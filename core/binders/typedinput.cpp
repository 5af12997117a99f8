#include "typedinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>

#include "ui/form.h"

Q_DECLARE_METATYPE(Input::Rule)

namespace Input {

namespace {

const char *const kRuleProperty = "typedInputRule";

[[noreturn]] void refuse(const QString &reason) { throw DAL::ValueError(reason); }

QString refusal(const QString &text, const Rule &rule) {
  switch (rule.kind) {
    case Kind::Whole:
      return QStringLiteral("\"%1\" non è un numero intero da %2 a %3")
          .arg(text, QString::number(rule.min), QString::number(rule.max));
    case Kind::Date: return QStringLiteral("\"%1\" non è una data valida").arg(text);
    case Kind::Time: return QStringLiteral("\"%1\" non è un orario valido").arg(text);
    case Kind::Year: return QStringLiteral("\"%1\" non è un anno valido").arg(text);
    default: return QStringLiteral("\"%1\" non è un numero valido").arg(text);
  }
}

QString decimalLiteral(const QString &text, double value) {
  // A plain number is written as typed, its digits kept ("12,50" gives 12.50); one whose point
  // groups thousands ("1.250") as read.
  static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
  const QString typed = DAL::SqlDecimal(text).trimmed();
  return plain.match(typed).hasMatch() && typed.toDouble() == value ? typed : DAL::SqlValue(value);
}

DAL::FieldError errorOf(QWidget *box, const DAL::ValueError &e) {
  return DAL::FieldError(box, DAL::FieldCaption(box), e.message);
}

QString literalOfBox(QWidget *box, const QString &text, const Rule &rule) {
  try {
    return literal(text, rule);
  } catch (const DAL::ValueError &e) {
    throw errorOf(box, e);
  }
}

std::optional<Rule> ruleOfTag(const QString &tag) {
  if (tag.isEmpty()) return Rule{};
  const QString t = DAL::NormalizzaNome(tag);
  if (t == QLatin1String("DECIMAL")) return Rule{.kind = Kind::Decimal};
  if (t == QLatin1String("INTEGER")) return Rule{.kind = Kind::Whole};
  if (t == QLatin1String("KEY")) return Rule{.kind = Kind::Key};
  if (t == QLatin1String("DATETIME")) return Rule{.kind = Kind::Date};
  return std::nullopt;
}

// The box is left only when the focus moves to another control of its own window (Ui::focusLeaves).
// The focus going to another window (a child window chosen from the frame, the menu, the toolbar, a
// message box, another program) leaves the box as it is: the save checks it anyway. The check runs
// once the focus has moved on, so the message box never opens in the middle of the focus change, and
// once per leaving.
class LeaveCheck : public QObject {
 public:
  // `check` answers whether the box may be left; without one the box's rule decides and
  // `refuse` shows the window's box for a refused text.
  LeaveCheck(QLineEdit *box, std::function<void()> refuse, std::function<bool()> check = {})
      : QObject(box), box_(box), refuse_(std::move(refuse)), check_(std::move(check)) {
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != box_ || event->type() != QEvent::FocusOut || pending_ ||
        !Ui::focusLeaves(box_, static_cast<QFocusEvent *>(event)->reason()))
      return false;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      // A click on a control that opens another window has taken the focus there meanwhile.
      if (box_ && !box_->isReadOnly() && box_->isVisible() && Ui::focusLeaves(box_, Qt::OtherFocusReason)) {
        const QPointer<LeaveCheck> self(this);
        bool ok;
        if (check_) {
          ok = check_();
        } else {
          ok = accepted();
          if (!ok) refuse_();
        }
        if (!self) return;  // the window went while its box was shown
        if (!ok && box_) box_->setFocus();
      }
      pending_ = false;
    });
    return false;
  }

 private:
  bool accepted() const {
    const auto rule = ruleOf(box_);
    if (!rule) return true;
    try {
      read(box_->text(), *rule);
      return true;
    } catch (const DAL::ValueError &) {
      return false;
    }
  }

  QPointer<QLineEdit> box_;
  std::function<void()> refuse_;
  std::function<bool()> check_;
  bool pending_ = false;
};

}  // namespace

QVariant read(const QString &text, const Rule &rule) {
  if (text.isEmpty()) {
    if (rule.required) refuse(QStringLiteral("Nessun valore"));
    return {};
  }
  switch (rule.kind) {
    case Kind::Text: return text;
    case Kind::Decimal:
      if (double d; DAL::parseNumber(text, d)) return d;
      break;
    case Kind::Whole:
      if (qint64 n; DAL::parseWhole(text, rule.min, rule.max, n)) return n;
      break;
    case Kind::Key:
      if (qint32 id; DAL::parseKey(text, id)) return id;
      break;
    case Kind::Date:
      if (QDateTime dt; DAL::parseDate(text, dt)) return dt;
      break;
    case Kind::Time:
      if (QTime t; DAL::parseTime(text, t)) return t;
      break;
    case Kind::Year:
      if (const auto year = DAL::parseAnno(text)) return *year;
      break;
  }
  refuse(refusal(text, rule));
}

QString literal(const QString &text, const Rule &rule) {
  const QVariant value = read(text, rule);
  if (value.isNull()) return QStringLiteral("NULL");
  switch (rule.kind) {
    case Kind::Text: return DAL::SqlString(text);
    case Kind::Decimal: return decimalLiteral(text, value.toDouble());
    case Kind::Whole:
    case Kind::Key:
    case Kind::Year: return value.toString();
    case Kind::Date: return DAL::SqlDate(value.toDateTime());
    case Kind::Time: return DAL::SqlTime(value.toTime());
  }
  return {};
}

QString textOf(const QWidget *box) {
  if (auto *e = qobject_cast<const QLineEdit *>(box)) return e->text();
  if (auto *p = qobject_cast<const QPlainTextEdit *>(box)) return p->toPlainText();
  if (auto *t = qobject_cast<const QTextEdit *>(box)) return t->toPlainText();
  return {};
}

std::optional<Rule> ruleOf(const QWidget *box) {
  if (!box) return Rule{};
  const QVariant given = box->property(kRuleProperty);
  if (given.metaType() == QMetaType::fromType<Rule>()) return given.value<Rule>();
  return ruleOfTag(DAL::tagOf(box));
}

void setRule(QWidget *box, const Rule &rule) { box->setProperty(kRuleProperty, QVariant::fromValue(rule)); }

QVariant read(QWidget *box, const Rule &rule) {
  try {
    return read(textOf(box), rule);
  } catch (const DAL::ValueError &e) {
    throw errorOf(box, e);
  }
}

QString literal(QWidget *box, const Rule &rule) { return literalOfBox(box, textOf(box), rule); }

QString pickedKeyLiteral(QWidget *box) {
  const QString text = textOf(box).trimmed();
  if (text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("NULL");
  return literal(box, {.kind = Kind::Whole});
}

void checkOnLeave(QLineEdit *box, std::function<void()> refuse) { new LeaveCheck(box, std::move(refuse)); }

void validateOnLeave(QLineEdit *box, std::function<bool()> check) {
  new LeaveCheck(box, {}, std::move(check));
}

}  // namespace Input

namespace DAL {

FieldError::FieldError(QWidget *control, const QString &caption, const QString &reason)
    : ValueError(QStringLiteral("Il valore del campo \"%1\" non è valido").arg(caption)),
      control(control),
      caption(caption),
      reason(reason) {}

namespace {
// A caption as the user reads it: without the mnemonic's "&" and the final ":".
QString readCaption(QString text) {
  text.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  text = text.trimmed();
  if (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text.trimmed();
}
}  // namespace

QString FieldCaption(const QWidget *control) {
  if (!control) return {};
  for (const QLabel *label : Ui::windowOf(control)->findChildren<QLabel *>()) {
    if (label->buddy() != control) continue;
    if (const QString text = readCaption(label->text()); !text.isEmpty()) return text;
  }
  // A check box carries its caption itself.
  if (const auto *button = qobject_cast<const QAbstractButton *>(control))
    if (const QString text = readCaption(button->text()); !text.isEmpty()) return text;
  return control->objectName();
}

QString tagOf(const QWidget *w) { return w ? w->property("tag").toString() : QString(); }

QString SqlValueTextBox(QWidget *box) {
  const auto rule = Input::ruleOf(box);
  if (!rule) return Input::textOf(box).isEmpty() ? QStringLiteral("NULL") : QString();
  return Input::literal(box, *rule);
}

QString SqlValueCombo(QComboBox *combo) {
  if (combo->currentIndex() < 0) {
    if (combo->count() == 0)
      throw FieldError(combo, FieldCaption(combo),
                       QStringLiteral("L'elenco \"%1\" è vuoto").arg(combo->objectName()));
    combo->setCurrentIndex(0);
  }
  if (NormalizzaNome(tagOf(combo)) == QLatin1String("STRING")) return SqlString(combo->currentText());
  const QVariant datum = combo->currentData();
  QString text = datum.isValid() ? NullToStr(datum, vbString) : QString();
  auto rule = Input::ruleOf(combo);
  if (!rule || rule->kind == Input::Kind::Text) return SqlString(text);
  // In a list of numbers an item without a datum is 0; in a list of decimals or dates it has no
  // value to write.
  if (text.isEmpty() && (rule->kind == Input::Kind::Whole || rule->kind == Input::Kind::Key))
    text = QStringLiteral("0");
  rule->required = true;
  return Input::literalOfBox(combo, text, *rule);
}

}  // namespace DAL
