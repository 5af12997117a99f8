#include "msgbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "dal/dal.h"
#include "dal/waiting.h"

namespace Ui {
namespace {

class QtMessageBoxService final : public MessageBoxService {
 public:
  Answer show(const MessageBoxRequest &r) override {
    const std::unique_ptr<QMessageBox> box = makeMessageBox(r, QApplication::activeWindow());
    switch (box->exec()) {
      case QMessageBox::Ok: return Answer::Ok;
      case QMessageBox::Yes: return Answer::Yes;
      case QMessageBox::No: return Answer::No;
      case QMessageBox::Retry: return Answer::Retry;
      case QMessageBox::Abort: return Answer::Abort;
      case QMessageBox::Ignore: return Answer::Ignore;
      default: return Answer::Cancel;
    }
  }
  bool input(const QString &prompt, const QString &title, QString &value) override {
    bool ok = false;
    const QString v =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = v;
    return ok;
  }
};

// What a title bar needs beside its text: the window's icon and its buttons.
constexpr int kTitleBarReserve = 160;

// Drops every key pressed without Alt, Ctrl or Meta on the box and its parts: the box answers
// plain letters that match its buttons' underlined ones, Enter and Esc itself, and a button with
// the focus Space. Alt with an underlined letter reaches the button as its shortcut.
class TypedKeysIgnored final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      const auto *key = static_cast<QKeyEvent *>(event);
      if (!(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

void ignoreTypedKeys(QMessageBox *box) {
  for (QAbstractButton *b : box->buttons()) {
    b->setFocusPolicy(Qt::NoFocus);
    if (auto *push = qobject_cast<QPushButton *>(b)) {
      push->setAutoDefault(false);
      push->setDefault(false);
    }
  }
  auto *filter = new TypedKeysIgnored(box);
  box->installEventFilter(filter);
  for (QWidget *w : box->findChildren<QWidget *>()) w->installEventFilter(filter);
}

MessageBoxService *&current() {
  static MessageBoxService *s = nullptr;
  return s;
}

MessageBoxService &service() {
  static QtMessageBoxService qt;
  return current() ? *current() : qt;
}

}  // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest &r, QWidget *parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(r.title);
  // The messages break lines with a lone carriage return; Qt wants a line feed.
  box->setText(QString(r.text)
                   .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                   .replace(QLatin1Char('\r'), QLatin1Char('\n')));
  switch (r.icon) {
    case Icon::None: box->setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box->setIcon(QMessageBox::Critical); break;
    case Icon::Question: box->setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case Icon::Information: box->setIcon(QMessageBox::Information); break;
  }
  QMessageBox::StandardButtons b;
  switch (r.buttons) {
    case Buttons::Ok: b = QMessageBox::Ok; break;
    case Buttons::OkCancel: b = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: b = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::RetryCancel: b = QMessageBox::Retry | QMessageBox::Cancel; break;
    case Buttons::AbortRetryIgnore: b = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
  }
  box->setStandardButtons(b);
  if (!r.keysAnswer) ignoreTypedKeys(box.get());
  // The box sizes itself by its text and only guesses at its title, which the window manager
  // then cuts short ("Operato... ncante"): a strut as wide as the title in a title bar's bold
  // font, with room for the bar's icon and buttons, keeps the whole title readable.
  if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const QMargins m = grid->contentsMargins();
    const int need =
        QFontMetrics(titleFont).horizontalAdvance(r.title) + kTitleBarReserve - m.left() - m.right();
    if (need > 0)
      grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0,
                    1, grid->columnCount());
  }
  return box;
}

QString applicationTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Calvasto") : name;
}

Answer MsgBox(const QString &text, Buttons buttons, const QString &title, Icon icon) {
  return service().show({text, title.isNull() ? applicationTitle() : title, icon, buttons});
}

Answer MsgBox(const MessageBoxRequest &request) { return service().show(request); }

bool InputBox(const QString &prompt, const QString &title, QString &value) {
  return service().input(prompt, title, value);
}

MessageBoxService *setMessageBoxService(MessageBoxService *s) {
  MessageBoxService *old = current();
  current() = s;
  return old;
}

void showQueryError(const DAL::DbError &error) {
  const QString text = QStringLiteral("Errore nell'esecuzione della query : ") + error.description +
                       QLatin1Char('\r') + error.statement;
  DAL::AfterTransaction([text] { MsgBox(text, Buttons::Ok, applicationTitle(), Icon::None); });
}

void installQueryErrorBox() {
  DAL::setErrorReporter(showQueryError);
  DAL::setOnWaiting([](bool waiting) {
    if (waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  });
}

}  // namespace Ui
