#pragma once

#include "elencoscadenze.h"

class DTPicker;
class QPushButton;
class help;

// "Gestione Scadenze": the clients' deadlines, listed with their stamps and searched by date,
// responsible employee and the clients' classification. The window writes the five descriptive
// columns only; the execution and verification stamps belong to the pop-up of the monthly grid.
// A verified deadline is neither edited nor saved here.
class Gestione_Scadenze : public ElencoScadenze {
  Q_OBJECT
 public:
  QLineEdit *Descrizione = nullptr;
  help *Responsabile = nullptr;
  help *Tipo = nullptr;
  help *Cliente = nullptr;
  DTPicker *Data = nullptr;

  Gestione_Scadenze();

  // The deadline shown (or just saved), editable unless verified; nothing without one.
  bool EditRow() override;
  // Client, type and description are filled.
  Q_INVOKABLE bool CheckField();
  void SaveRow() override;

 protected:
  void loadStep() override;
  QString listQuery() const override;
  bool checkRequired() override;

 private:
  // Whether the stored deadline is verified; a failed read shows its box and counts as verified.
  bool verificata(qint32 id);
};
