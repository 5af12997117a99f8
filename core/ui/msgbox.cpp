#include "msgbox.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "dal/dal.h"

namespace Ui {
namespace {

class QtMessageBoxService final : public MessageBoxService {
 public:
  Answer show(const MessageBoxRequest &r) override {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(r.title);
    // The messages break lines with a lone carriage return; Qt wants a line feed.
    box.setText(QString(r.text)
                    .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                    .replace(QLatin1Char('\r'), QLatin1Char('\n')));
    switch (r.icon) {
      case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
      case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
      case Icon::Question: box.setIcon(QMessageBox::Question); break;
      case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
      case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    QMessageBox::StandardButtons b;
    switch (r.buttons) {
      case Buttons::Ok: b = QMessageBox::Ok; break;
      case Buttons::OkCancel: b = QMessageBox::Ok | QMessageBox::Cancel; break;
      case Buttons::YesNo: b = QMessageBox::Yes | QMessageBox::No; break;
      case Buttons::YesNoCancel: b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
      case Buttons::RetryCancel: b = QMessageBox::Retry | QMessageBox::Cancel; break;
      case Buttons::AbortRetryIgnore:
        b = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        break;
    }
    box.setStandardButtons(b);
    switch (box.exec()) {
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

MessageBoxService *&current() {
  static MessageBoxService *s = nullptr;
  return s;
}

MessageBoxService &service() {
  static QtMessageBoxService qt;
  return current() ? *current() : qt;
}

}  // namespace

QString applicationTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Calvasto") : name;
}

Answer MsgBox(const QString &text, Buttons buttons, const QString &title, Icon icon) {
  return service().show({text, title.isNull() ? applicationTitle() : title, icon, buttons});
}

bool InputBox(const QString &prompt, const QString &title, QString &value) {
  return service().input(prompt, title, value);
}

MessageBoxService *setMessageBoxService(MessageBoxService *s) {
  MessageBoxService *old = current();
  current() = s;
  return old;
}

void showQueryError(const DAL::DbError &error) {
  MsgBox(QStringLiteral("Errore nell'esecuzione della query : ") + error.description + QLatin1Char('\r') +
             error.statement,
         Buttons::Ok, applicationTitle(), Icon::None);
}

void installQueryErrorBox() { DAL::setErrorReporter(showQueryError); }

}  // namespace Ui
