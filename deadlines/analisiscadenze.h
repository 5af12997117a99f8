#pragma once

#include <QColor>
#include <QVector>
#include <optional>

#include "ui/form.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class help;

namespace DAL {
class Recordset;
}

// "Analisi Scadenze": the deadlines of one month as a grid, a row per client with deadlines in
// the month and a cell per deadline in date order, coloured by its state. A double click on a
// cell opens the pop-up "Scadenze_PopUp" on that deadline, which then asks for the cell to be
// recoloured (Refresh_Cell). While a time report opened from the pop-up is pending, the
// time-report window disables DG, which then ignores double clicks.
class Analisi_Scadenze : public Ui::Form {
  Q_OBJECT
 public:
  QLineEdit *Anno = nullptr;
  QComboBox *Mese = nullptr;  // item data: the month's number
  help *Responsabile = nullptr;
  help *Tipo_Contabilita = nullptr;
  help *Periodo_Liquidazione = nullptr;
  help *Modello_Reddito = nullptr;
  QPushButton *Refresh = nullptr;
  QTabWidget *TabStrip = nullptr;
  QTableWidget *DG = nullptr;   // row 0 and column 0 are the fixed ones
  QGroupBox *Frame1 = nullptr;  // "Legenda"

  Analisi_Scadenze();
  QSize sizeHint() const override;

  // Recolours the cell of that deadline from what the database holds; its text stays. A deadline
  // no longer there has the grid read again.
  Q_INVOKABLE void Refresh_Cell(int scadenzeId);

  // The steps of a build.
  void ClearTimeSheet();
  static QColor GetColor(const DAL::Recordset &rs);
  qint32 GetMaxScadenze(const QString &condizione);
  QString GetQueryClienti(const QString &condizione) const;
  // The month's condition on SCADENZE; nullopt while the year is not valid.
  std::optional<QString> WhereClauseScadenze() const;
  QString GetQueryScadenze(const QString &condizione) const;
  void MakeTimeSheet();

  // The deadline of a cell; 0 for the fixed cells and empty ones.
  qint32 idAt(int row, int column) const;
  // The double click on a cell.
  void DG_DblClick(int row, int column);

 protected:
  void loadStep() override;

 private:
  void annoNonValido();
  bool rileggi();  // the "Refresh" button: false, nothing done, while the year is not valid
  void dimentica(qint32 scadenzeId);  // the deadline's cell emptied
  QVector<QVector<qint32>> ids_;  // by grid row and column
};
