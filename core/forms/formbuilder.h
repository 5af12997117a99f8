#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <functional>
#include <initializer_list>
#include <type_traits>

class QGridLayout;
class QHBoxLayout;
class QLayout;
class QPushButton;

// The form builder: a window declares its controls, in order, as a list of fields, and the
// builder makes them, names them, labels them and lays them out. The control's kind is the type
// of the member it is made into, so the header's members and the form together say it all:
//
//   QLineEdit *Descrizione;     // in the header
//   QLineEdit *Costo;
//   QCheckBox *Stato;
//   help *Division_Id;
//
//   Forms::Grid(Dettaglio, 2).add({                        // rows of two label-control pairs
//       {Descrizione, "Descrizione", "Descrizione:"},        // a QLineEdit named "Descrizione"
//       {Costo, "Costo", "Valore", Forms::Decimal},          // with the data tag "Decimal"
//       {Stato, "Stato", "Attivo:"},                          // a QCheckBox
//       Forms::br,                                            // the row ends here
//       {Division_Id, "Division_Id", "Divisione:"},          // a record picker
//   });
//   Division_Id->setModo(1);                               // then plain Qt, where a window differs
//
// Each labelled field is a control whose objectName is the name given and whose dynamic property
// "tag" is the data tag, and a QLabel named "lbl" + that name (Forms::Label{text, name} for
// another name) set as its buddy, so the binders' messages name the field by the label's text.
// Controls are children of the container itself, made in the order of the list: the binders find
// data controls by their direct parent ("Dettaglio", a "TAB..." page, the window) and visit them
// in creation order, which is the column order of the statements. Names and texts are UTF-8
// literals, or QStrings where a loop computes them.
//
// In place of a label, Forms::Caption{"Test Url"} gives a button, a check box, a plain text or a
// frame its own text; a field with neither takes its pair's two cells alone (an option button).
// Forms::skip leaves a pair empty. A window that lays out its own frames makes a field alone and
// places it itself:
//
//   Forms::make(this, {Funzioni, "Funzioni", Forms::Label("Funzioni Operatore:", "Label1")});
//   left->addWidget(Forms::labelOf(Funzioni));
//   left->addWidget(Funzioni, 1);
//   right->addLayout(Forms::buttonRow(this, {{Command1, "Command1", Forms::Caption("Salva")}}));
//
// The shape follows Qt Creator's aspects and Form {...}, one step smaller: there an aspect owns
// its value; here the controls are the window's own members, found by name by the binders and
// the tests, so a field only says how to make and place one.
namespace Forms {

// The data tags the binders read: how a text box's value is written.
struct Tag {
  const char *text = nullptr;
};
inline constexpr Tag Decimal{"Decimal"};
inline constexpr Tag Key{"Key"};
inline constexpr Tag Integer{"Integer"};
inline constexpr Tag DateTime{"DateTime"};

// The text of the label beside a control, and its name when that is not "lbl" + the field's.
struct Label {
  Label() = default;
  Label(const char *text) : text(QString::fromUtf8(text)) {}
  Label(const QString &text) : text(text) {}
  Label(const QString &text, const QString &name) : text(text), name(name) {}
  QString text;
  QString name;
};

// The control's own text, with no label beside it.
struct Caption {
  explicit Caption(const QString &text) : text(text) {}
  QString text;
};

struct RowBreak {};
struct EmptyPair {};
inline constexpr RowBreak br;     // the row ends here
inline constexpr EmptyPair skip;  // an empty label-control pair

// One entry of a form: a control, the end of a row, or an empty pair.
class Field {
 public:
  Field(RowBreak) : kind_(Kind::Break) {}
  Field(EmptyPair) : kind_(Kind::Skip) {}
  template <class W>
  Field(W *&slot, const QString &name, const Label &label, Tag tag = {}) : Field(slot, name) {
    label_ = label;
    hasLabel_ = true;
    tag_ = tag;
  }
  template <class W>
  Field(W *&slot, const QString &name, const Caption &caption) : Field(slot, name) {
    static_assert(std::is_base_of_v<QAbstractButton, W> || std::is_base_of_v<QLabel, W> ||
                      std::is_base_of_v<QGroupBox, W>,
                  "a caption is the text of a button, a check box, a plain text or a frame");
    caption_ = caption.text;
    hasCaption_ = true;
  }
  template <class W>
  Field(W *&slot, const QString &name) : name_(name), kind_(Kind::Control) {
    static_assert(std::is_base_of_v<QWidget, W>, "a field is a widget");
    make_ = [&slot](QWidget *parent, const QString &caption) -> QWidget * {
      slot = new W(parent);
      if constexpr (std::is_base_of_v<QGroupBox, W>) {
        if (!caption.isNull()) slot->setTitle(caption);
      } else if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_base_of_v<QLabel, W>) {
        if (!caption.isNull()) slot->setText(caption);
      }
      return slot;
    };
  }

  struct Made {
    QWidget *control = nullptr;
    QLabel *label = nullptr;
  };
  // Makes the control (and its label) as children of `parent`. Nothing for a break or a skip.
  Made create(QWidget *parent) const;

  bool isBreak() const { return kind_ == Kind::Break; }

 private:
  enum class Kind { Control, Break, Skip };

  std::function<QWidget *(QWidget *, const QString &)> make_;
  QString name_;
  Label label_;
  bool hasLabel_ = false;
  QString caption_;
  bool hasCaption_ = false;
  Tag tag_;
  Kind kind_;
};

// Lays fields on a container in rows of `columns` label-control pairs: a label in the first
// cell, its control in the second; a control without label spans both.
class Grid {
 public:
  // On the container's grid layout (made when it has no layout yet), below the rows it
  // already holds. A container with another kind of layout throws std::logic_error.
  explicit Grid(QWidget *container, int columns = 1);

  Grid &add(std::initializer_list<Field> fields);
  // One field, aligned in its cell (the control's cell, or its pair when it has no label).
  Grid &add(const Field &field, Qt::Alignment alignment = {});
  // Across the whole of the next row: a notice, a row of buttons.
  Grid &addRow(const Field &field);
  Grid &addRow(QLayout *layout);

  QGridLayout *layout() const { return layout_; }

 private:
  void endRow();
  QWidget *container_;
  QGridLayout *layout_;
  int columns_;
  int firstRow_;
  int pair_ = 0;  // pairs placed since firstRow_, breaks counted as the pairs they leave empty
};

// One field outside a grid, for a window that lays it out itself; returns the control.
QWidget *make(QWidget *parent, const Field &field);
// A row of buttons at the right: the fields made in `parent`, after a stretch.
QHBoxLayout *buttonRow(QWidget *parent, std::initializer_list<Field> buttons);
// The label made for a control (its buddy among the control's siblings), or nullptr.
QLabel *labelOf(const QWidget *control);

// The window's default button, as a dialog has one: Enter in any of the window's controls that
// does not take it itself (a text box of one line, a check box, a list) presses it; on a button,
// Enter presses that button.
void setDefaultButton(QWidget *window, QPushButton *button);

// Sets the tab order of the window's controls to their reading order on screen: rows from the
// top, each from the left, a frame's controls together. Windows built here get it whenever they
// or one of their form containers are shown; a window laid out otherwise may call it itself.
void orderTabsByPosition(QWidget *root);

// Tab on the last control of a window goes round to its first, Shift+Tab on the first to its last,
// as in a dialog: the window's frame would otherwise take the focus out of it (every window does
// this through Ui::Form). True when the focus went round; false when it is not at that end.
bool focusRound(QWidget *root, bool next);

}  // namespace Forms
