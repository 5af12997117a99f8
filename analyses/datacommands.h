#pragma once

#include <QString>

#include "report/datacommand.h"

// The data command objects of the time-report and case prints. Each keeps its filter in public
// members, which keep their values from one run to the next; ApplyFilter composes the command
// text from them. Ids are numbers, dates SQL date literals (empty: no bound), and texts reach
// the command only as quoted literals.
namespace Analyses {

// The billing caption of the per-client and per-employee lists.
QString etichettaFatturazione(bool useDaFatturare, bool daFatturare);

class dteRapportiniClienti : public Report::DataCommand {
 public:
  qint32 Clienti_Id = 0;
  QString Data_Ini, Data_Fine;
  bool da_fatturare = false;
  bool Use_Da_Fatturare = false;
  QString strLabel;
  void ApplyFilter();
};

class dteRapportiniDipendenti : public Report::DataCommand {
 public:
  qint32 Employee_Id = 0;
  QString Data_Ini, Data_Fine;
  bool da_fatturare = false;
  bool Use_Da_Fatturare = false;
  QString strLabel;
  QString query;
  void ApplyFilter();
};

class dteRapportiniDivisioni : public Report::DataCommand {
 public:
  qint32 Division_Id = 0;
  QString Data_Ini, Data_Fine;
  void ApplyFilter();
};

class dteRapportiniCategorie : public Report::DataCommand {
 public:
  qint32 Rapportini_Voci_Id = 0;
  QString Data_Ini, Data_Fine;
  void ApplyFilter();
};

// The three case commands share their filter.
struct FiltroPratiche {
  QString Data_Ini, Data_Fine;
  qint32 Clienti_Id = 0;
  qint32 Pratiche_Id = 0;  // not read by the case list
  qint32 Employee_Id = 0;  // the case's responsible employee
  QString Stato;
};

class dtePratiche : public Report::DataCommand, public FiltroPratiche {
 public:
  QString query;
  void ApplyFilter();
};

class dtePraticheAttivita : public Report::DataCommand, public FiltroPratiche {
 public:
  void ApplyFilter();
};

class dtePraticheRapportini : public Report::DataCommand, public FiltroPratiche {
 public:
  void ApplyFilter();
};

}  // namespace Analyses
