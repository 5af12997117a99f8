#pragma once

#include "elencoscadenze.h"

class DTPicker;
class QPushButton;
class help;

// "Eliminazione Scadenze": ticks deadlines in the filtered list and deletes them all at once,
// whatever their state. The detail only shows the selected deadline; nothing is edited here.
class Scadenze_Eliminazione : public ElencoScadenze {
  Q_OBJECT
 public:
  DTPicker *Data = nullptr;
  help *Cliente = nullptr;
  help *Tipo = nullptr;
  help *Responsabile = nullptr;

  QPushButton *selAll = nullptr;
  QPushButton *DeSelAll = nullptr;
  QPushButton *btnElimina = nullptr;

  Scadenze_Eliminazione();

  // No new, edit or save here.
  Q_INVOKABLE void NewRow() override {}
  Q_INVOKABLE bool EditRow() override { return false; }
  Q_INVOKABLE void SaveRow() override {}

  void selAll_Click() { tick(true); }
  void DeSelAll_Click() { tick(false); }
  // Asks once, then deletes the ticked deadlines in one statement and reloads the list.
  void btnElimina_Click();

 protected:
  void loadStep() override;
  QString listQuery() const override;
  bool checkRequired() override { return false; }

 private:
  void tick(bool on);
};
