#pragma once

#include <QAbstractItemDelegate>
#include <QString>

#include "ui/form.h"

class ForfaitModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "Inserimento Forfait Clienti": the yearly flat fee (FORFAIT) of every client in a grid, one
// row a client. A fee is written to its own row the moment its cell is left after a change; left
// with Enter, the cursor goes one row down, so the fees are typed one after the other.
class Forfait : public Ui::Form {
  Q_OBJECT
 public:
  Forfait();
  ~Forfait() override;

  QGroupBox *SearchBox;  // "Ricerca Clienti"
  QLineEdit *Ragione_Soc;
  QPushButton *Search;
  QLabel *Label1;  // "Valorizzare il campo Forfait:"
  QLabel *lblDataGrid1;
  QTableView *DataGrid1;  // 0 the id (hidden), 1 "Ragione Soc" (locked), 2 "Forfait"

  QSize sizeHint() const override { return {480, 560}; }

  // Nothing is pending: each cell is written when it is left.
  Q_INVOKABLE void SaveRow() {}

  void Cerca();  // "Search": the clients whose name holds the text; all of them when empty

 protected:
  void loadStep() override;
  void activateStep() override;

 private:
  void apri();                                // reads the grid's rows again
  void applyLayout();                         // the columns' widths, locks and the hidden id
  void scrivi(int row, const QString &text);  // a fee cell left after a change
  void scendi(int row);                       // the next row, unless `row` is the last one in view
  // Writes the fee of the row's client while the stored fee is still the one the row showed
  // (else the box of a record changed; its "Sì" reads the rows again). True when written.
  bool scriviSeComeMostrato(int row, double fee);
  void correggi(qint32 id);                   // the refused fee's cell edited again, as typed
  void cellaChiusa(QAbstractItemDelegate::EndEditHint hint);  // a fee cell's editor closed

  ForfaitModel *model_;
  QString where_;
  bool scrivendo_ = false;
  qint32 scritto_ = 0;  // the client whose fee the cell's editor wrote last
};
