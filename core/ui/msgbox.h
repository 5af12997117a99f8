#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QMessageBox;
class QWidget;

namespace DAL {
struct DbError;
}

// Every message box of the program goes through here, so tests can record and answer them.
namespace Ui {

enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageBoxRequest {
  QString text;
  QString title;
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  // False for a question the program raises on its own, over whatever the user is typing: no
  // button is the default or takes the focus, and no key typed without Alt answers it (Space,
  // Enter, Esc, a letter); a click or Alt with a button's underlined letter does.
  bool keysAnswer = true;
};

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual Answer show(const MessageBoxRequest &request) = 0;
  // A line of input; returns false when cancelled.
  virtual bool input(const QString &prompt, const QString &title, QString &value) = 0;
};

// The box the production service shows for a request, not yet shown: its title, text, icon and
// buttons, and wide enough for the whole title.
std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest &request, QWidget *parent = nullptr);

// The title of the program, used where a box carries "the application's title".
QString applicationTitle();

// Shows a box through the installed service (a QMessageBox when none is installed).
Answer MsgBox(const QString &text, Buttons buttons = Buttons::Ok, const QString &title = {},
              Icon icon = Icon::None);
Answer MsgBox(const MessageBoxRequest &request);
bool InputBox(const QString &prompt, const QString &title, QString &value);

// The box of a failed statement: "Errore nell'esecuzione della query : " with the engine's
// description and the statement. Event handlers use it for the errors they catch. Asked for inside
// a transaction, it is shown once the transaction has ended.
void showQueryError(const DAL::DbError &error);
// Makes showQueryError the data layer's report of every failed ExecuteSQL, and shows the wait
// cursor while the data layer waits for the server on its own (a lost save being settled).
void installQueryErrorBox();

// Installs a service; returns the previous one. Pass nullptr for the default.
MessageBoxService *setMessageBoxService(MessageBoxService *service);

}  // namespace Ui
