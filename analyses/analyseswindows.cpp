/*
 * Registers the time-report and case-print selectors, then the desktop, income and employee
 * windows. Each selector is built from a definition whose callback receives the user's choice. The
 * callback copies that choice into the filter object held by stampe(). It then applies the filter,
 * and only after that refreshes and shows the matching report. Client and employee choices also
 * carry the to-be-invoiced flag and whether to use it; division and category choices do not.
 */
#include "analyseswindows.h"

#include "analisidipendenti.h"
#include "desktop.h"
#include "rendita.h"
#include "reports.h"
#include "selettori.h"
#include "ui/windowregistry.h"

using namespace Analyses;

namespace {

using Scelta = SelettoreRapportini::Scelta;

// Sets the period on any filter type that has Data_Ini and Data_Fine fields. The dates pass
// through as the selector's text.
template <typename D>
void periodo(D &dte, const QString &ini, const QString &fine) {
  dte.Data_Ini = ini;
  dte.Data_Fine = fine;
}

void perCliente(const Scelta &s) {
  dteRapportiniClienti &dte = stampe().clienti;
  dte.Clienti_Id = s.id;
  periodo(dte, s.dataIni, s.dataFine);
  // Only the client and employee prints take the to-be-invoiced flag and its switch from the
  // choice.
  dte.da_fatturare = s.daFatturare;
  dte.Use_Da_Fatturare = s.useDaFatturare;
  dte.ApplyFilter();
  RapportiniClienti &r = stampe().rapportiniClienti();
  r.Refresh();
  r.Mostra();
}

void perDipendente(const Scelta &s) {
  dteRapportiniDipendenti &dte = stampe().dipendenti;
  dte.Employee_Id = s.id;
  periodo(dte, s.dataIni, s.dataFine);
  dte.da_fatturare = s.daFatturare;
  dte.Use_Da_Fatturare = s.useDaFatturare;
  dte.ApplyFilter();
  Rapportini_employee &r = stampe().nuovoRapportiniEmployee();
  r.Refresh();
  r.Mostra();
}

void perDivisione(const Scelta &s) {
  dteRapportiniDivisioni &dte = stampe().divisioni;
  dte.Division_Id = s.id;
  periodo(dte, s.dataIni, s.dataFine);
  dte.ApplyFilter();
  Rapportini_divisioni &r = stampe().rapportiniDivisioni();
  r.Refresh();
  r.Mostra();
}

void perVoce(const Scelta &s) {
  dteRapportiniCategorie &dte = stampe().categorie;
  dte.Rapportini_Voci_Id = s.id;
  periodo(dte, s.dataIni, s.dataFine);
  dte.ApplyFilter();
  RapportiniCategorie &r = stampe().rapportiniCategorie();
  r.Refresh();
  r.Mostra();
}

// Shared by the three case prints: each one passes its own filter and report from stampe(). The
// choice supplies the client, case, period and status.
template <typename D, typename R>
void pratiche(const FiltroReportPratiche::Scelta &s, D &dte, R &report) {
  dte.Clienti_Id = s.clienti;
  dte.Pratiche_Id = s.pratica;
  periodo(dte, s.dataIni, s.dataFine);
  dte.Stato = s.stato;
  dte.ApplyFilter();
  report.Refresh();
  report.Mostra();
}

}  // namespace

void registerAnalysesWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  const SelettoreRapportini::Definizione selettori[] = {
      {"ClientiRapportini", "Rapportini Per Clienti", "Cliente", "Cliente:", "Clienti", true, perCliente},
      {"ListaRapportiniDipendente", "Lista Rapportini Dipendente", "Employee", "Dipendente:", "Employee",
       true, perDipendente},
      {"RapportiniDivisione", "Lista Rapportini per Divisione", "Divisione", "Divisione:", "Division", false,
       perDivisione},
      {"ListaCategoriePrestazione", "Lista Categorie Prestazioni", "Categoria",
       "Categoria:", "Rapportini_Voci", false, perVoce},
  };
  // The lambda captures each definition by value, so every factory keeps its own copy after the
  // array goes out of scope.
  for (const auto &def : selettori)
    registry.registerWindow(QString::fromUtf8(def.nome), [def] { return new SelettoreRapportini(def); });

  // The generic lambdas receive FiltroReportPratiche's Scelta and hand it to pratiche() together
  // with that print's filter and report.
  const FiltroReportPratiche::Definizione filtri[] = {
      {"Pratiche_FiltroReport", "Lista Pratiche", false,
       [](const auto &s) { pratiche(s, stampe().pratiche, stampe().dtrPraticheLista()); }},
      {"PraticheAttivita", "Attivita delle Pratiche", true,
       [](const auto &s) { pratiche(s, stampe().praticheAttivita, stampe().dtrPraticheAttivita()); }},
      {"PraticheRapportini", "Rapportini per Pratiche", true,
       [](const auto &s) { pratiche(s, stampe().praticheRapportini, stampe().dtrPraticheRapportini()); }},
  };
  for (const auto &def : filtri)
    registry.registerWindow(QString::fromUtf8(def.nome), [def] { return new FiltroReportPratiche(def); });
  // The remaining windows register through their own functions, after the selectors.
  registerDesktopWindows();
  Analyses::registerRenditaWindows();
  registerDipendentiWindows();
}
