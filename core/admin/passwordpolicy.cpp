/*
 * Reads the two password-policy numbers from the configuration and derives from them the length
 * and expiry checks shared by the password windows. It also holds two Admin helpers those windows
 * use: the supervisor test and the masked box.
 */
#include "passwordpolicy.h"

#include <QLineEdit>

#include "ui/msgbox.h"
#include "ui/runstate.h"

namespace PasswordPolicy {

namespace {
int configured(const char *key) {
  // Stored values may carry blanks around them.
  try {
    // Trimmed before parsing, so " 12 " reads as 12; a value that kNumero rejects counts as 0.
    return Input::read(Configurazione().text(QString::fromLatin1(key)).trimmed(), kNumero).toInt();
  } catch (const DAL::ValueError &) {
    return 0;
  }
}
}  // namespace

int lunghezzaMinima() { return configured("Lunghezza_Password"); }

int giorniValidita() { return configured("Scadenza_Password"); }

QDate scadenza(const QDate &day) { return day.addDays(giorniValidita()); }

int lunghezzaRichiesta() { return std::max(lunghezzaMinima(), 1); }

bool troppoCorta(const QString &typed) {
  // Both tests are needed. With a minimum of 6, "  abc  " passes the first (7 characters) but
  // fails the second (3 after trimming). With a minimum of 0, "   " fails only the second.
  return typed.length() < lunghezzaMinima() || typed.trimmed().length() < lunghezzaRichiesta();
}

}  // namespace PasswordPolicy

namespace Admin {

bool richiediSupervisore() {
  if (OperatoreCorrente().Item(QStringLiteral("Supervisore")).toBool()) return true;
  Ui::MsgBox(QStringLiteral("Funzione riservata al supervisore"), Ui::Buttons::Ok,
             QStringLiteral("Accesso Negato"), Ui::Icon::Critical);
  return false;
}

QLineEdit *passwordBox(QWidget *parent, const char *name) {
  auto *box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEchoMode(QLineEdit::Password);
  box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  return box;
}

}  // namespace Admin
