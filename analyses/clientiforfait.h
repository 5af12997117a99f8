#pragma once

#include "dal/recordset.h"
#include "ui/form.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Inserimento Forfait": the yearly flat fee of many clients keyed in one after the other
// without leaving the keyboard. With the list focused, a digit or a decimal sign begins the value
// in the edit box `Forfait`, and every character typed after it joins it; Enter, Up or Down store
// it into the row it was typed on and write that row's fee at once, read whole as every number
// is (a text that is no number is refused). A click drops the typed value. The window answers no
// record operation of the toolbar.
class Clienti_Forfait : public Ui::Form {
  Q_OBJECT
 public:
  Clienti_Forfait();

  QGroupBox *Contenitore;  // "Inserimento Forfait"
  QGroupBox *SearchBox;    // "Gestione Clienti"
  QLineEdit *Ragione_Soc;
  QLineEdit *PIva;
  QPushButton *Search;
  QTreeWidget *Lista;  // "Cliente", "Forfait"; each row's id in its Qt::UserRole
  QGroupBox *Frame1;   // "Nuovo Forfait:"
  QLineEdit *Forfait;

  DAL::Recordset RsAux;  // the clients read when the window loaded

  QSize sizeHint() const override { return {460, 560}; }

  // Fills Lista from the recordset's current row to its end.
  void Refresh_Lista(DAL::Recordset &rs);
  // Puts the typed value into the row it was typed on (`offset` rows from the selected one), then
  // writes that row. False when the fee was refused (the box shown).
  bool Lista_SelChange(int offset);
  // Writes the fee the row `offset` rows from the selected one shows: only a number is written,
  // an empty cell writes nothing, any other text shows the box and puts the stored fee back.
  void UpdateValue(int offset, int unused = 0);
  void ClearForfait();
  void cerca();  // "Search"

  // The list's keys, as the list hands them over after its own handling.
  void carattere(const QString &text);
  bool typingFee() const;  // a value is being typed
  void tasto(int key, int rowBefore);

 protected:
  void loadStep() override;
  void activateStep() override;

 private:
  static QString statement();
  bool writeFee(QTreeWidgetItem *item);
  QTreeWidgetItem *typedOn_ = nullptr;  // the row the value in Forfait was typed on
};
