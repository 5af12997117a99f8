#pragma once

#include "ui/form.h"

class DTPicker;
class QPushButton;
class help;

// "Riassegnazione Attività": a supervisor moves every activity of one employee planned between two
// days (both included, whatever its kind or state) to another employee in one statement, and
// flags the moved rows so that the new assignee is alerted. Opened only for supervisors.
class Riassegnazione_Attivita : public Ui::Form {
  Q_OBJECT
 public:
  Riassegnazione_Attivita();

  help *Origine;
  help *Destinazione;
  DTPicker *DataIni;
  DTPicker *DataFine;
  QPushButton *Command1;  // "Riassegna"

  void Command1_Click();

 protected:
  void loadStep() override;
};
