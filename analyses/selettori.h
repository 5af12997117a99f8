#pragma once

#include <functional>

#include "ui/form.h"

class DTPicker;
class Lookup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class help;

// A selector of time reports: a record picker (none chosen = all), an optional period and, for
// clients and employees, the billing choice. "Search" hands the choice to the report's data
// command and shows the report. The four selectors differ only in their picker and their report.
class SelettoreRapportini : public Ui::Form {
  Q_OBJECT
 public:
  struct Scelta {
    qint32 id = 0;
    QString dataIni, dataFine;  // SQL date literals; empty when the picker holds no date
    bool useDaFatturare = false;
    bool daFatturare = false;
  };
  struct Definizione {
    const char *nome;
    const char *titolo;
    const char *picker;
    const char *etichetta;
    const char *tabella;
    bool fatturazione;
    std::function<void(const Scelta &)> stampa;
  };
  explicit SelettoreRapportini(Definizione def);

  QGroupBox *Frame1;  // "Definizione Ricerca"
  help *Picker;       // named as the selector's table ("Cliente", "Employee", ...)
  DTPicker *Data_Ini;
  DTPicker *Data_Fine;
  QRadioButton *flFattura[3] = {};  // "Da Fatturare", "Da Non Fatturare", "Tutti"
  QPushButton *Search;

  Scelta scelta() const;
  void cerca();

 protected:
  void loadStep() override;

 private:
  Definizione def_;
};

// A filter window of the case prints: client, optionally one case, a period and a state.
class FiltroReportPratiche : public Ui::Form {
  Q_OBJECT
 public:
  struct Scelta {
    qint32 clienti = 0, pratica = 0;
    QString dataIni, dataFine, stato;
  };
  struct Definizione {
    const char *nome;
    const char *titolo;
    bool pratica;  // a case picker too
    std::function<void(const Scelta &)> stampa;
  };
  explicit FiltroReportPratiche(Definizione def);

  QGroupBox *Frame1;  // "Definizione Ricerca"
  help *Cliente;
  help *Pratica = nullptr;
  DTPicker *Data_Ini;
  DTPicker *Data_Fine;
  QCheckBox *flagStato;
  Lookup *Stato;
  QPushButton *Search;  // "Stampa"

  Scelta scelta() const;
  void cerca();

 protected:
  void loadStep() override;

 private:
  Definizione def_;
};
