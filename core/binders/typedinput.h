#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// What a control holds, read by its data tag.
namespace DAL {

// The control's data tag (dynamic property "tag").
QString tagOf(const QWidget *w);

// By the box's data tag; throws ValueError for a text the tag cannot take.
QString SqlValueTextBox(const QLineEdit *box);
// Selects the first item when none is selected; throws ValueError on an empty list.
QString SqlValueCombo(QComboBox *combo);

}  // namespace DAL
