#pragma once

#include <QDate>
#include <QString>

#include "binders/typedinput.h"

// The password policy of the configuration (minimum length, validity in days) and the checks the
// password windows share.
namespace PasswordPolicy {

// How a number of the policy is typed and stored: a whole number of at most six digits; an empty
// box is no value.
inline constexpr Input::Rule kNumero{.kind = Input::Kind::Whole, .min = 0, .max = 999999};

// The configured values; a missing, empty or unreadable value counts as 0.
int lunghezzaMinima();  // Lunghezza_Password: 0 = no minimum beyond one character
int giorniValidita();   // Scadenza_Password: 0 = the password expires on the day it is set

// The expiry of a password set on `day`.
QDate scadenza(const QDate &day);

// The length a typed password must reach: the configured minimum, and never less than one
// character once the blanks around it are dropped (those are not stored).
int lunghezzaRichiesta();
// Whether the typed text is too short: as typed, or once trimmed.
bool troppoCorta(const QString &typed);

}  // namespace PasswordPolicy

class QLineEdit;
class QWidget;

namespace Admin {

// A password box: masked with "*", named as its column.
QLineEdit *passwordBox(QWidget *parent, const char *name);

// Whether the current operator is a supervisor; when not, says "Funzione riservata al
// supervisore" (title "Accesso Negato") and returns false.
bool richiediSupervisore();

}  // namespace Admin
