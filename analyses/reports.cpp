/*
 * Builds the banded layouts of the time-report and case prints and keeps the objects of the run
 * that feed them. Each report constructor lays out its bands once: letterhead, page header,
 * optional group header and footer, detail, page footer and report footer, with IMPORTO summed per
 * group and over the whole report. Refresh reads the rows again from the data command the report
 * is bound to and hands them to setData. Stampe owns those commands and creates each report on
 * first request, except the employee list, which is new on every request. stampe() creates the one
 * Stampe on first call, and resetStampe destroys it with every report and command it holds.
 */
#include "reports.h"

#include <QWidget>

#include "dal/dal.h"

namespace Analyses {

namespace {

// Shading behind the title bars and caption rows of every layout here.
const QColor kGrigio(0xE0, 0xE0, 0xE0);

// Every caption gets a width of 1700 whatever the column below it, all at the same top; the texts
// go through UTF-8 so accented captions keep their characters.
void captions(Report::Section &s, int top, const std::initializer_list<std::pair<int, const char *>> &list) {
  for (const auto &[left, text] : list) s.label(left, top, 1700, QString::fromUtf8(text));
}

}  // namespace

// Returns the same item, so calls chain as in denaro(gf.sum(...)).setBold().
Report::Item &StampaComando::denaro(Report::Item &item) {
  return item.setFormat(Report::Format::money).setAlign(Report::Align::Right);
}

// Per the header, %p and %P stand for the current page and the page count.
void StampaComando::numeroPagina(Report::Section &s, int left, int top) {
  s.label(left, top, 1900, QStringLiteral("Pagina %p di %P"));
}

// preview_ is the member that inAnteprima tests, and handing it to showReplacing is how the
// preview this report opened before is found and closed.
QPointer<QWidget> StampaComando::Mostra() { return showReplacing(preview_); }

// Each StampaComando constructor calls this first, so the letterhead is the first band of the
// report.
void StampaComando::datiStudio(int height) {
  Report::addLetterheadBand(*this, height, 9000, height);
  Report::SetIntestazioneReport(*this);
}

// Grouped by client; each detail row has two lines, the fields at top 0 and the extended notes at
// top 570 across nearly the full width.
RapportiniClienti::RapportiniClienti(dteRapportiniClienti &dte)
    : StampaComando(QStringLiteral("Lista rapportini per cliente")), dte_(dte) {
  datiStudio(570);
  auto &ph = pageHeader(QStringLiteral("IntestazionePagina"), 960);
  ph.box(0, 0, 9075, 570, kGrigio);
  ph.label(120, 60, 2400, QStringLiteral("Lista Rapportini Cliente")).setBold();
  // Left empty and given a name so that Refresh can find it and put in dte_.strLabel.
  ph.label(2595, 60, 4110, QString()).setName(QStringLiteral("lblTipo")).setBold();
  numeroPagina(ph, 7170);
  auto &gh = groupHeader(QStringLiteral("Command1_Intestazione"), 978);
  gh.field(QStringLiteral("RAGIONE_SOCIALE"), 90, 60, 3480).setBold().setCanGrow();
  gh.box(0, 585, 9075, 285, kGrigio);
  captions(gh, 615,
           {{15, "Data Prestazione"},
            {1695, "Descrizione Prestazione"},
            {3975, "Costo prestazione"},
            {5670, "Tempo Impiegato"},
            {7365, "Responsabile"},
            {8535, "Da ft"}});
  auto &d = detail(QStringLiteral("Command2_Dettaglio"), 1137);
  d.field(QStringLiteral("DATA_CREAZIONE"), 0, 0, 1695).setFormat(Report::Format::shortDate);
  d.field(QStringLiteral("DESCRIZIONE"), 1695, 0, 2280).setCanGrow();
  denaro(d.field(QStringLiteral("IMPORTO"), 3975, 0, 1500));
  d.field(QStringLiteral("TEMPO_IMPIEGATO"), 5670, 0, 1695);
  d.field(QStringLiteral("COGNOME"), 7365, 0, 1170).setCanGrow();
  d.field(QStringLiteral("DA_FATTURARE"), 8535, 0, 540);
  d.field(QStringLiteral("NOTE_ESTESE"), 45, 570, 8970).setCanGrow();
  // The group footer's sum covers only the rows of one client.
  auto &gf = groupFooter(QStringLiteral("Command1_PieDiPagina"), 645);
  gf.box(0, 60, 9075, 285, kGrigio);
  gf.label(2265, 90, 1600, QStringLiteral("Totale cliente")).setBold();
  denaro(gf.sum(QStringLiteral("IMPORTO"), 3975, 90, 1500)).setBold();
  pageFooter(QStringLiteral("PieDiPaginaPagina"), 420);
  auto &rf = reportFooter(QStringLiteral("PieDiPaginaReport"), 885);
  rf.box(0, 120, 9075, 285, kGrigio);
  rf.label(2280, 150, 1600, QStringLiteral("Totale Generale")).setBold();
  // Left 3960 with width 1515 ends at 5475, the same right edge as the fields at 3975 with width
  // 1500, so the right-aligned totals line up.
  denaro(rf.sum(QStringLiteral("IMPORTO"), 3960, 150, 1515, Report::SumOver::Report)).setBold();
}

// The rows are set first, then the label gets the text the data command holds for this run.
void RapportiniClienti::Refresh() {
  setData(dte_.open());
  label(QStringLiteral("lblTipo")).setText(dte_.strLabel);
}

// The same layout as the client list, moved right to start at 567, with the employee's surname and
// name as the group heading and the client in the detail.
Rapportini_employee::Rapportini_employee(dteRapportiniDipendenti &dte)
    : StampaComando(QStringLiteral("Rapportini dipendente")), dte_(dte) {
  datiStudio(615);
  auto &ph = pageHeader(QStringLiteral("IntestazionePagina"), 957);
  ph.box(567, 0, 10443, 570, kGrigio);
  ph.label(687, 60, 2800, QStringLiteral("Lista Rapportini Dipendente")).setBold();
  ph.label(3630, 60, 2610, QString()).setName(QStringLiteral("lblTipo")).setBold();
  // Written out here with width 1700 instead of going through numeroPagina, which uses 1900.
  ph.label(9210, 60, 1700, QStringLiteral("Pagina %p di %P"));
  auto &gh = groupHeader(QStringLiteral("Command1_Intestazione"), 783);
  gh.field(QStringLiteral("COGNOME"), 570, 60, 2835).setBold().setCanGrow();
  gh.field(QStringLiteral("NOME"), 3405, 60, 2835).setBold().setCanGrow();
  gh.box(567, 405, 10443, 285, kGrigio);
  captions(gh, 435,
           {{585, "Data Prestazione"},
            {2265, "Descrizione Prestazione"},
            {4545, "Costo prestazione"},
            {6240, "Tempo Impiegato"},
            {7935, "Cliente"},
            {9765, "Da Fatturare"}});
  auto &d = detail(QStringLiteral("Command2_Dettaglio"), 1410);
  d.field(QStringLiteral("DATA_CREAZIONE"), 555, 0, 1695).setFormat(Report::Format::shortDate);
  d.field(QStringLiteral("DESCRIZIONE"), 2268, 0, 2268).setCanGrow();
  denaro(d.field(QStringLiteral("IMPORTO"), 4545, 0, 1500));
  d.field(QStringLiteral("TEMPO_IMPIEGATO"), 6236, 0, 1695);
  d.field(QStringLiteral("RAGIONE_SOCIALE"), 7937, 0, 1701).setCanGrow();
  d.field(QStringLiteral("DA_FATTURARE"), 9780, 0, 1020);
  d.field(QStringLiteral("NOTE_ESTESE"), 555, 585, 8940).setCanGrow();
  auto &gf = groupFooter(QStringLiteral("Command1_PieDiPagina"), 735);
  gf.box(567, 60, 10443, 285, kGrigio);
  gf.label(2550, 90, 1800, QStringLiteral("Totale Dipendente")).setBold();
  denaro(gf.sum(QStringLiteral("IMPORTO"), 4545, 90, 1500)).setBold();
  pageFooter(QStringLiteral("PieDiPaginaPagina"), 360);
  auto &rf = reportFooter(QStringLiteral("PieDiPaginaReport"), 1107);
  rf.box(567, 120, 10443, 285, kGrigio);
  rf.label(2655, 150, 1600, QStringLiteral("Totale Generale")).setBold();
  denaro(rf.sum(QStringLiteral("IMPORTO"), 4545, 150, 1500, Report::SumOver::Report)).setBold();
}

// Reads through Report::openCommand on the command's query, where most of the other reports call
// the command's open().
void Rapportini_employee::Refresh() {
  setData(Report::openCommand(dte_.query));
  label(QStringLiteral("lblTipo")).setText(dte_.strLabel);
}

namespace {

// The division and service-item lists differ only in their title and group field width.
void rapportiniPerGruppo(StampaComando &r, const QString &titolo, int larghezzaGruppo) {
  // The group heading comes from the master record's DESCRIZIONE, so the detail shows the service
  // as PRESTAZIONE; the footers carry only the sums, no caption.
  auto &ph = r.pageHeader(QStringLiteral("IntestazionePagina"), 705);
  ph.box(0, 0, 9645, 570, kGrigio);
  ph.label(120, 60, 3000, titolo).setBold();
  StampaComando::numeroPagina(ph, 7170);
  auto &gh = r.groupHeader(QStringLiteral("Command1_Intestazione"), 1200);
  gh.field(QStringLiteral("DESCRIZIONE"), 60, 60, larghezzaGruppo).setBold().setFromMaster().setCanGrow();
  gh.box(0, 585, 9645, 285, kGrigio);
  captions(gh, 615,
           {{15, "Data Prestazione"},
            {1695, "Descrizione Prestazione"},
            {3975, "Costo prestazione"},
            {5670, "Tempo Impiegato"},
            {7365, "Responsabile"},
            {8595, "Cliente"}});
  auto &d = r.detail(QStringLiteral("Command2_Dettaglio"), 465);
  d.field(QStringLiteral("DATA_CREAZIONE"), 30, 0, 1380).setFormat(Report::Format::shortDate);
  d.field(QStringLiteral("PRESTAZIONE"), 1590, 0, 2205).setCanGrow();
  StampaComando::denaro(d.field(QStringLiteral("IMPORTO"), 3945, 0, 1530));
  d.field(QStringLiteral("TEMPO_IMPIEGATO"), 5670, 0, 1545);
  d.field(QStringLiteral("COGNOME"), 7365, 0, 1170).setCanGrow();
  d.field(QStringLiteral("RAGIONE_SOCIALE"), 8580, 0, 1050).setCanGrow();
  // The group footer is created and given its sum in one chain.
  StampaComando::denaro(r.groupFooter(QStringLiteral("Command1_PieDiPagina"), 360)
                            .sum(QStringLiteral("IMPORTO"), 3945, 60, 1530))
      .setBold();
  r.pageFooter(QStringLiteral("PieDiPaginaPagina"), 360);
  StampaComando::denaro(r.reportFooter(QStringLiteral("PieDiPaginaReport"), 360)
                            .sum(QStringLiteral("IMPORTO"), 3945, 60, 1530, Report::SumOver::Report))
      .setBold();
}

}  // namespace

// Division names get a heading 2265 wide; the category list gives them 8505, nearly the full
// width.
Rapportini_divisioni::Rapportini_divisioni(dteRapportiniDivisioni &dte)
    : StampaComando(QStringLiteral("Rapportini Per Divisione")), dte_(dte) {
  datiStudio(570);
  rapportiniPerGruppo(*this, QStringLiteral("Lista Rapportini Divisione"), 2265);
}

void Rapportini_divisioni::Refresh() { setData(dte_.open()); }

RapportiniCategorie::RapportiniCategorie(dteRapportiniCategorie &dte)
    : StampaComando(QStringLiteral("Rapportini Per Categoria")), dte_(dte) {
  datiStudio(570);
  rapportiniPerGruppo(*this, QStringLiteral("Rapportini per categoria"), 8505);
}

void RapportiniCategorie::Refresh() { setData(dte_.open()); }

// Not a StampaComando: no letterhead and no data command, its rows come from the SQL text given to
// ReportSource; the field names with spaces must match the SQL's column names.
rptClientiRapportini::rptClientiRapportini()
    : Report::BandedReport(QStringLiteral("Rapportini Per Cliente")) {
  auto &ph = pageHeader(QStringLiteral("Intestazione"), 700);
  ph.field(QStringLiteral("Cliente"), 0, 0, 9000).setBold();
  captions(ph, 340,
           {{0, "Data"},
            {1300, "Dipendente"},
            {2900, "Prestazione"},
            {5400, "Tempo Imp."},
            {6500, "Importo"},
            {8000, "Verificato Da"}});
  auto &d = detail(QStringLiteral("Dettaglio"), 300);
  d.field(QStringLiteral("Data"), 0, 0, 1250).setFormat(Report::Format::shortDate);
  d.field(QStringLiteral("Dipendente"), 1300, 0, 1550);
  d.field(QStringLiteral("Prestazione"), 2900, 0, 2450);
  d.field(QStringLiteral("Tempo Imp"), 5400, 0, 1050);
  StampaComando::denaro(d.field(QStringLiteral("Importo"), 6500, 0, 1400));
  d.field(QStringLiteral("Verificato Da"), 8000, 0, 1500);
}

// Runs the text as given; a DAL::DbError reaches the caller.
void rptClientiRapportini::ReportSource(const QString &sql) { setData(DAL::OpenRecordset(sql)); }

// A flat list with no groups; both footers are empty bands.
dtrPratiche::dtrPratiche(dtePratiche &dte) : StampaComando(QStringLiteral("Lista Pratiche")), dte_(dte) {
  datiStudio(630);
  auto &ph = pageHeader(QStringLiteral("IntestazionePagina"), 690);
  ph.box(0, 0, 9405, 675, kGrigio);
  ph.label(113, 30, 3000, QStringLiteral("Lista Pratiche")).setBold();
  numeroPagina(ph, 7370);
  captions(ph, 360,
           {{113, "Nome"},
            {1417, "Cliente"},
            {3685, "Responsabile"},
            {5669, "Stato"},
            {6803, "Apertura"},
            {8220, "Scadenza"}});
  auto &d = detail(QStringLiteral("Dettaglio"), 570);
  d.field(QStringLiteral("NOME"), 0, 0, 1400).setCanGrow();
  d.field(QStringLiteral("CLIENTE"), 1417, 0, 2250).setCanGrow();
  d.field(QStringLiteral("RESPONSABILE"), 3685, 0, 1950);
  d.field(QStringLiteral("STATO"), 5669, 0, 1100);
  d.field(QStringLiteral("DATA_APERTURA"), 6803, 0, 1400).setFormat(Report::Format::shortDate);
  d.field(QStringLiteral("DATA_SCADENZA"), 8220, 0, 1400).setFormat(Report::Format::shortDate);
  pageFooter(QStringLiteral("PieDiPaginaPagina"), 360);
  reportFooter(QStringLiteral("PieDiPaginaReport"), 360);
}

// Like the employee list, reads through Report::openCommand on the command's query.
void dtrPratiche::Refresh() { setData(Report::openCommand(dte_.query)); }

// Grouped by case name; both the planned time and the estimated duration print with the short time
// format.
dtrPratiche_Attivita::dtrPratiche_Attivita(dtePraticheAttivita &dte)
    : StampaComando(QStringLiteral("Lista Attivita-Pratiche")), dte_(dte) {
  datiStudio(600);
  auto &ph = pageHeader(QStringLiteral("IntestazionePagina"), 675);
  ph.box(0, 0, 9075, 570, kGrigio);
  ph.label(120, 60, 3000, QStringLiteral("Lista Rapportini Pratiche")).setBold();
  numeroPagina(ph, 7170);
  auto &gh = groupHeader(QStringLiteral("Intestazione"), 1020);
  gh.box(0, 60, 3402, 285, kGrigio);
  gh.field(QStringLiteral("NOME"), 0, 90, 3402).setBold();
  gh.box(0, 585, 9934, 285, kGrigio);
  captions(
      gh, 615,
      {{0, "Descrizione"}, {3402, "Data"}, {5102, "Ora"}, {6520, "Tempo Previsto"}, {7654, "Dipendente"}});
  auto &d = detail(QStringLiteral("Dettaglio"), 285);
  d.field(QStringLiteral("TITOLO"), 0, 0, 3402);
  d.field(QStringLiteral("DATA_PIANIFICATA"), 3402, 0, 1710).setFormat(Report::Format::shortDate);
  d.field(QStringLiteral("ORA_PIANIFICATA"), 5102, 0, 1410).setFormat(Report::Format::shortTime);
  d.field(QStringLiteral("TEMPO_STIMATO"), 6520, 0, 1125).setFormat(Report::Format::shortTime);
  d.field(QStringLiteral("COGNOME"), 7654, 0, 2280);
  // An empty footer band of height 360 under each case's group.
  groupFooter(QStringLiteral("PieDiPagina"), 360);
  pageFooter(QStringLiteral("PieDiPaginaPagina"), 360);
  reportFooter(QStringLiteral("PieDiPaginaReport"), 360);
}

void dtrPratiche_Attivita::Refresh() { setData(dte_.open()); }

// Grouped by case, with a total per case and a grand total above a closing line at top 500.
dtrPratiche_Rapportini::dtrPratiche_Rapportini(dtePraticheRapportini &dte)
    : StampaComando(QStringLiteral("Rapportini legati alle pratiche")), dte_(dte) {
  datiStudio(600);
  auto &ph = pageHeader(QStringLiteral("IntestazionePagina"), 690);
  ph.box(0, 0, 9075, 570, kGrigio);
  ph.label(120, 60, 3000, QStringLiteral("Lista Rapportini Pratiche")).setBold();
  numeroPagina(ph, 7170);
  auto &gh = groupHeader(QStringLiteral("Intestazione"), 915);
  gh.box(0, 60, 3480, 285, kGrigio);
  gh.field(QStringLiteral("NOME"), 0, 90, 3480).setBold().setFromMaster().setCanGrow();
  gh.box(0, 525, 9080, 285, kGrigio);
  captions(
      gh, 555,
      {{0, "Data"}, {1701, "Prestazione"}, {3969, "Costo"}, {5669, "Tempo Imp"}, {7370, "Responsabile"}});
  auto &d = detail(QStringLiteral("Dettaglio"), 570);
  d.field(QStringLiteral("DATA_CREAZIONE"), 113, 0, 1695).setFormat(Report::Format::shortDate);
  d.field(QStringLiteral("PRESTAZIONE"), 1814, 0, 2150).setCanGrow();
  denaro(d.field(QStringLiteral("IMPORTO"), 3969, 0, 1500));
  d.field(QStringLiteral("TEMPO_IMPIEGATO"), 5556, 0, 1695);
  d.field(QStringLiteral("COGNOME"), 7370, 0, 1710).setCanGrow();
  auto &gf = groupFooter(QStringLiteral("PieDiPagina"), 315);
  gf.box(2378, 0, 3100, 285, kGrigio);
  gf.label(2378, 30, 1500, QStringLiteral("Totale Pratica")).setBold();
  denaro(gf.sum(QStringLiteral("IMPORTO"), 3969, 30, 1500)).setBold();
  pageFooter(QStringLiteral("PieDiPaginaPagina"), 180);
  auto &rf = reportFooter(QStringLiteral("PieDiPaginaReport"), 923);
  rf.label(2393, 120, 1500, QStringLiteral("Totale Generale")).setBold();
  denaro(rf.sum(QStringLiteral("IMPORTO"), 3969, 120, 1500, Report::SumOver::Report)).setBold();
  rf.line(0, 500, 9075);
}

void dtrPratiche_Rapportini::Refresh() { setData(dte_.open()); }

namespace {
// A function-local static holding the pointer, so stampe() can create the Stampe on demand and
// resetStampe() can destroy it.
std::unique_ptr<Stampe> &istanza() {
  static std::unique_ptr<Stampe> s;
  return s;
}

// Creates the report only when the slot is empty; later calls return the same object, so its
// layout is built once and its preview pointer kept. The command it binds to is a member of the
// same Stampe, so it lives as long as the report.
template <typename R, typename D>
R &crea(std::unique_ptr<R> &r, D &dte) {
  if (!r) r = std::make_unique<R>(dte);
  return *r;
}
}  // namespace

// Each getter pairs a report slot with the command member it reads from.
RapportiniClienti &Stampe::rapportiniClienti() { return crea(rapportiniClienti_, clienti); }
Rapportini_divisioni &Stampe::rapportiniDivisioni() { return crea(rapportiniDivisioni_, divisioni); }
RapportiniCategorie &Stampe::rapportiniCategorie() { return crea(rapportiniCategorie_, categorie); }
dtrPratiche &Stampe::dtrPraticheLista() { return crea(dtrPratiche_, pratiche); }
dtrPratiche_Attivita &Stampe::dtrPraticheAttivita() { return crea(dtrPraticheAttivita_, praticheAttivita); }
dtrPratiche_Rapportini &Stampe::dtrPraticheRapportini() {
  return crea(dtrPraticheRapportini_, praticheRapportini);
}

// Reports with no open preview are dropped first, and this includes one returned by an earlier
// call and not yet shown, so that reference must be used before the next call. Example: three
// employee lists, one with its preview open; after the call two remain, that one and the new one.
// The reports sit behind unique_ptr, so the push_back leaves references to the kept ones valid.
Rapportini_employee &Stampe::nuovoRapportiniEmployee() {
  std::erase_if(rapportiniEmployee_, [](const auto &r) { return !r->inAnteprima(); });
  rapportiniEmployee_.push_back(std::make_unique<Rapportini_employee>(dipendenti));
  return *rapportiniEmployee_.back();
}

// Created on the first call; every later call returns the same object until resetStampe.
Stampe &stampe() {
  if (!istanza()) istanza() = std::make_unique<Stampe>();
  return *istanza();
}

// Destroys every command and report of the run; references taken earlier no longer hold.
void resetStampe() { istanza().reset(); }

}  // namespace Analyses
