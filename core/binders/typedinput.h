#pragma once

// Typed input: every box a user types a value into is read here, by the text rules of
// dal/literals.h, into a value or an error that names the box (its caption is the text of the
// label whose buddy it is).
//
//   Input::setRule(Ordinamento, {.kind = Input::Kind::Whole, .min = -32768, .max = 32767,
//                                .required = true});           // the binders read it so
//   Input::checkOnLeave(Ordinamento, [this] { posizioneNonValida(); });
//   const QString literal = DAL::SqlValueTextBox(Percentuale_Ra);  // NULL, or the number as SQL
//   const int giorni = Input::read(Scadenza_Password, {.kind = Input::Kind::Whole}).toInt();
//
// A box's rule is the one setRule gave it, else the one of its data tag (dynamic property "tag",
// compared after NormalizzaNome): DECIMAL, INTEGER (a 32-bit whole number), KEY, DATETIME (a
// date); a box without a tag holds text. Errors: DAL::ValueError for a text, DAL::FieldError
// (a ValueError) for a box.

#include <QString>
#include <QVariant>
#include <functional>
#include <limits>
#include <optional>

#include "dal/literals.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace Input {

enum class Kind {
  Text,     // as typed (QString)
  Decimal,  // double, the Italian way: "1.250" (1250), "1.234,50", "1,5", "1.5"
  Whole,    // qint64 within the rule's range
  Key,      // qint32: any number, rounded (halves to even)
  Date,     // QDateTime: the date, and the time of day when one was typed
  Time,     // QTime
  Year,     // int: a year as the "Anno" boxes read it (DAL::parseAnno), "06" being 2006
};

struct Rule {
  Kind kind = Kind::Text;
  qint64 min = std::numeric_limits<qint32>::min();  // a whole number's range
  qint64 max = std::numeric_limits<qint32>::max();
  bool required = false;  // the empty text is refused instead of holding no value
};

// The value of a text by the rule: a null QVariant for the empty text (unless required), else
// the kind's value. Throws DAL::ValueError saying why for a text the rule refuses; blanks alone
// are no empty text.
QVariant read(const QString &text, const Rule &rule);
// Its SQL literal: NULL for no value; text quoted; a decimal with a decimal point, as typed when
// it has no grouping ("12,50" gives 12.50) else as read ("1.234,5" gives 1234.5); whole numbers
// and keys in plain digits; a date as SqlDate, a time as SqlTime. Throws as read.
QString literal(const QString &text, const Rule &rule);

// The text of a text box (QLineEdit, QPlainTextEdit, QTextEdit); empty for any other control.
QString textOf(const QWidget *box);
// The rule of a text box or drop-down list; nullopt for a data tag no rule answers to.
std::optional<Rule> ruleOf(const QWidget *box);
void setRule(QWidget *box, const Rule &rule);

// A text box read by the rule; throws DAL::FieldError naming the box.
QVariant read(QWidget *box, const Rule &rule);
QString literal(QWidget *box, const Rule &rule);
// A hidden key a picker fills: empty, or the text "NULL" the pickers write for no choice, is
// NULL; anything else must be a whole number. Throws DAL::FieldError naming the box.
QString pickedKeyLiteral(QWidget *box);

// The check of a box by its rule when the user leaves it for another control of its window (Tab,
// a click), once per leaving: a text the rule refuses runs `refuse` (the window's message box)
// and the focus goes back to the box. Turning to another window, the frame's menu or toolbar is
// no leaving; a box that is locked or hidden is not checked.
void checkOnLeave(QLineEdit *box, std::function<void()> refuse);
// The same leaving, checked by the window itself: `check` reads the box (its rule and any test of
// its own, such as a number already used), shows its box and answers false to keep the focus there.
void validateOnLeave(QLineEdit *box, std::function<bool()> check);

}  // namespace Input

namespace DAL {

// A control whose value cannot be written as the literal its kind asks for (letters in a KEY or
// INTEGER box, a fraction in an INTEGER box, no date in a DATETIME box). `message` is the
// default box text: Il valore del campo "caption" non è valido.
struct FieldError : ValueError {
  FieldError(QWidget *control, const QString &caption, const QString &reason);
  QWidget *control;  // the failing control
  QString caption;   // FieldCaption of the control
  QString reason;    // what was wrong with the value
};

// The caption a message uses for a control: its label's text (without "&" and the final ":"),
// else a check box's or button's own text, else its objectName.
QString FieldCaption(const QWidget *control);

// The control's data tag (dynamic property "tag").
QString tagOf(const QWidget *w);

// The literal of a text box by its rule: "NULL" when empty, "" for an unknown tag. Throws
// FieldError.
QString SqlValueTextBox(QWidget *box);
// The literal of the selected item's datum by the list's tag (STRING: the item's text, quoted;
// none or unknown: the datum quoted; KEY and INTEGER: an item without a datum is 0). Selects the
// first item when none is selected; throws FieldError on an empty list.
QString SqlValueCombo(QComboBox *combo);

}  // namespace DAL
