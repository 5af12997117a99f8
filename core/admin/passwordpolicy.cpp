#include "passwordpolicy.h"

#include <QLineEdit>

#include <QRegularExpression>

#include "ui/msgbox.h"
#include "ui/runstate.h"

namespace PasswordPolicy {

std::optional<int> wholeNumber(const QString &text) {
  static const QRegularExpression digits(QStringLiteral("^\\d{1,6}$"));
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  if (!digits.match(t).hasMatch()) return std::nullopt;
  return t.toInt();
}

namespace {
int configured(const char *key) {
  return wholeNumber(Configurazione().text(QString::fromLatin1(key))).value_or(0);
}
}  // namespace

int lunghezzaMinima() { return configured("Lunghezza_Password"); }

int giorniValidita() { return configured("Scadenza_Password"); }

QDate scadenza(const QDate &day) { return day.addDays(giorniValidita()); }

int lunghezzaRichiesta() { return std::max(lunghezzaMinima(), 1); }

bool troppoCorta(const QString &typed) {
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
