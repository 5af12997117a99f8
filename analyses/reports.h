#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "datacommands.h"
#include "report/report.h"

class QWidget;

// The printed lists of time reports and cases, each bound to its data command object. A report
// is created once and keeps its preview: showing it again replaces the preview it opened before.
namespace Analyses {

// A report with the office letterhead that reloads its rows from a command and shows them.
class StampaComando : public Report::BandedReport {
 public:
  using Report::BandedReport::BandedReport;
  // Reads the rows again from the object's command and lays the report out on them.
  virtual void Refresh() = 0;
  // The print preview, modeless; a preview this report opened before is closed first.
  QPointer<QWidget> Mostra();
  bool inAnteprima() const { return !preview_.isNull(); }

  // Money as the prints show it: "€ 1.234,50".
  static Report::Item &denaro(Report::Item &item);
  // "Pagina n di N", as one text so the words keep their spacing in any font.
  static void numeroPagina(Report::Section &s, int left, int top = 60);

 protected:
  // The letterhead band every report starts with.
  void datiStudio(int height);

 private:
  QPointer<QWidget> preview_;
};

class RapportiniClienti : public StampaComando {
 public:
  explicit RapportiniClienti(dteRapportiniClienti &dte);
  void Refresh() override;

 private:
  dteRapportiniClienti &dte_;
};

class Rapportini_employee : public StampaComando {
 public:
  explicit Rapportini_employee(dteRapportiniDipendenti &dte);
  void Refresh() override;

 private:
  dteRapportiniDipendenti &dte_;
};

class Rapportini_divisioni : public StampaComando {
 public:
  explicit Rapportini_divisioni(dteRapportiniDivisioni &dte);
  void Refresh() override;

 private:
  dteRapportiniDivisioni &dte_;
};

class RapportiniCategorie : public StampaComando {
 public:
  explicit RapportiniCategorie(dteRapportiniCategorie &dte);
  void Refresh() override;

 private:
  dteRapportiniCategorie &dte_;
};

// Time reports from an SQL text whose columns are Cliente, Data, Dipendente, Prestazione,
// "Tempo Imp", Importo and "Verificato Da".
class rptClientiRapportini : public Report::BandedReport {
 public:
  rptClientiRapportini();
  void ReportSource(const QString &sql);  // throws DAL::DbError
};

class dtrPratiche : public StampaComando {
 public:
  explicit dtrPratiche(dtePratiche &dte);
  void Refresh() override;

 private:
  dtePratiche &dte_;
};

class dtrPratiche_Attivita : public StampaComando {
 public:
  explicit dtrPratiche_Attivita(dtePraticheAttivita &dte);
  void Refresh() override;

 private:
  dtePraticheAttivita &dte_;
};

class dtrPratiche_Rapportini : public StampaComando {
 public:
  explicit dtrPratiche_Rapportini(dtePraticheRapportini &dte);
  void Refresh() override;

 private:
  dtePraticheRapportini &dte_;
};

// The objects of the run: the data commands, and the single reports created on first use.
struct Stampe {
  dteRapportiniClienti clienti;
  dteRapportiniDipendenti dipendenti;
  dteRapportiniDivisioni divisioni;
  dteRapportiniCategorie categorie;
  dtePratiche pratiche;
  dtePraticheAttivita praticheAttivita;
  dtePraticheRapportini praticheRapportini;

  RapportiniClienti &rapportiniClienti();
  Rapportini_divisioni &rapportiniDivisioni();
  RapportiniCategorie &rapportiniCategorie();
  dtrPratiche &dtrPraticheLista();
  dtrPratiche_Attivita &dtrPraticheAttivita();
  dtrPratiche_Rapportini &dtrPraticheRapportini();
  // The employee list is new on every run, so several can be open at once; reports whose
  // preview was closed are dropped.
  Rapportini_employee &nuovoRapportiniEmployee();

 private:
  std::unique_ptr<RapportiniClienti> rapportiniClienti_;
  std::unique_ptr<Rapportini_divisioni> rapportiniDivisioni_;
  std::unique_ptr<RapportiniCategorie> rapportiniCategorie_;
  std::unique_ptr<dtrPratiche> dtrPratiche_;
  std::unique_ptr<dtrPratiche_Attivita> dtrPraticheAttivita_;
  std::unique_ptr<dtrPratiche_Rapportini> dtrPraticheRapportini_;
  std::vector<std::unique_ptr<Rapportini_employee>> rapportiniEmployee_;
};

Stampe &stampe();
// Starts the run's objects afresh (tests: each starts from empty filters).
void resetStampe();

}  // namespace Analyses
