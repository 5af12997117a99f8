#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "binders/fieldset.h"

class QLineEdit;
class QWidget;

// Reading what the user typed in the registry windows: numbers by the Italian rules, never
// pasted into a statement as typed.
namespace Registries {

// A number typed the Italian way ("1.234,50", "22,5") or with a decimal point ("22.5");
// nullopt for an empty text or anything that is no number.
std::optional<double> readNumber(const QString &text);

// A whole number between min and max ("-3", "+7", " 12 "); nullopt for anything else,
// fractions included.
std::optional<int> readWhole(const QString &text, int min, int max);

// The literal of a number: with a decimal point, as many digits as the double holds.
QString numberLiteral(double value);

// The literal of a decimal box: NULL when empty, else its number. Throws DAL::FieldError
// (with the box's caption) when the text is no number.
QString decimalLiteral(QLineEdit *box);

// FormToDictionary of the window, with every text box tagged "Decimal" read by readNumber
// and written as a number. Throws DAL::FieldError for the first box that holds no number.
DAL::FieldSet formFields(QWidget *window);

// The check of a box when the user leaves it (Tab, a click elsewhere): when `valid` refuses
// its text, `refuse` runs (its message box) and the focus goes back to the box. A box that
// is locked or hidden is not checked.
void checkOnLeave(QLineEdit *box, std::function<bool(const QString &)> valid, std::function<void()> refuse);

}  // namespace Registries
