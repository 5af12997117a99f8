/*
 * Builds the two deadline prints from the dialog's choices. filtra copies the controls into the
 * command's ScadenzeFiltro base, ApplyFilter turns those fields into SQL, and the report's init
 * opens the command as its data. The plain list selects deadlines through fromWhere's joins and
 * filters. The per-client print wraps a client query and that same deadline query in a SHAPE
 * command, so each client carries its own deadlines. Refresh_Click runs this chain for the chosen
 * print and shows a query error instead of printing.
 */
#include "scadenzestampa.h"

#include <QCheckBox>
#include <QPushButton>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"

namespace {

// Type and client are required; responsible, executor and verifier are optional.
const char *const kFrom =
    "FROM CLIENTI AS C INNER JOIN (EMPLOYEE AS E RIGHT JOIN "
    "(EMPLOYEE AS R RIGHT JOIN (EMPLOYEE AS V RIGHT JOIN "
    "(Tipi_Scadenze AS TS INNER JOIN Scadenze AS S ON "
    "TS.Tipi_Scadenze_Id = S.Tipo) ON V.EMPLOYEE_ID = S.Verificata_Da)"
    " ON R.EMPLOYEE_ID = S.Responsabile) ON E.EMPLOYEE_ID = S.Eseguita_Da)"
    " ON C.CLIENTI_ID = S.Cliente WHERE DATA>=";

// Appends the condition only for a non-zero id, so 0 means no restriction: id 7 with prima " AND
// C.TIPO_CONTABILITA=" adds " AND C.TIPO_CONTABILITA=7".
void condizione(QString &sql, const char *prima, qint32 id) {
  if (id != 0) sql += QString::fromLatin1(prima) + QString::number(id);
}

// The caller's SQL must already have a WHERE clause and a CLIENTI table aliased C in scope, since
// each condition starts with AND and names C.
void classificazione(QString &sql, const ScadenzeFiltro &f) {
  condizione(sql, " AND C.TIPO_CONTABILITA=", f.Tipo_Contabilita);
  condizione(sql, "  AND C.PERIODO_LIQUIDAZIONE=", f.Periodo_Liquidazione);
  condizione(sql, " AND C.MODELLO_REDDITO=", f.Modello_Reddito);
}

Report::Font titolo() {
  Report::Font f;
  f.pointSize = 12;
  f.bold = true;
  return f;
}

}  // namespace

// kFrom ends with "WHERE DATA>=", so the start date must come first and every later condition
// opens with AND. Data_A is already a date literal from filtra and is appended as it is; an empty
// one leaves the range open. ORDER BY has to stay last.
QString ScadenzeFiltro::fromWhere() const {
  QString sql = QString::fromLatin1(kFrom) + DAL::SqlDate(Data_Da);
  if (!Data_A.isEmpty()) sql += QStringLiteral(" AND DATA<=") + Data_A;
  condizione(sql, " AND s.RESPONSABILE=", Responsabile);
  classificazione(sql, *this);
  return sql + QStringLiteral(" ORDER BY S.DATA ");
}

void dteScadenze::ApplyFilter() {
  setCommandText(QStringLiteral("SELECT S.Data,S.Descrizione AS [DESCRIZIONE], TS.Descrizione AS TIPO, "
                                "C.RAGIONE_SOCIALE AS CLIENTE, "
                                "R.COGNOME AS [RESPONSABILE], S.Eseguita_Il, E.COGNOME AS [ESEGUITA_DA],"
                                "S.Verificata_Il, V.COGNOME AS [VERIFICATA_DA] ") +
                 fromWhere());
}

// The parent rows are clients with at least one deadline in the range. When a responsible employee
// is chosen, that is checked inside the subquery on SCADENZE. The clients must also have STATO=-1
// and TIPO_ANAGRAFICA 'CLIENTE'.
void dteScadenzeCliente::ApplyFilter() {
  QString clienti = QStringLiteral(
                        "SELECT CLIENTI_ID,RAGIONE_SOCIALE FROM CLIENTI C "
                        "WHERE  CLIENTI_ID IN(SELECT DISTINCT "
                        "CLIENTE FROM SCADENZE "
                        "WHERE DATA>=") +
                    DAL::SqlDate(Data_Da);
  if (!Data_A.isEmpty()) clienti += QStringLiteral(" AND DATA<=") + Data_A;
  condizione(clienti, " AND RESPONSABILE=", Responsabile);
  // Closes the IN subquery, so the classification that follows applies to the outer CLIENTI C, not
  // to SCADENZE.
  clienti += QStringLiteral(") AND STATO=-1  AND  TIPO_ANAGRAFICA='CLIENTE'");
  classificazione(clienti, *this);
  clienti += QStringLiteral(" ORDER BY RAGIONE_SOCIALE");
  // c.Clienti_Id is selected only so the shape can relate each row to its client. The filter is
  // the plain list's, so the deadlines under a client are the rows the plain list would show for
  // it.
  const QString scadenze = QStringLiteral(
                               "SELECT S.Data, TS.Descrizione AS TIPO, C.RAGIONE_SOCIALE AS CLIENTE, "
                               "R.COGNOME AS [RESPONSABILE], S.Eseguita_Il, E.COGNOME AS [ESEGUITA_DA],"
                               "S.Verificata_Il, V.COGNOME AS [VERIFICATA_DA],c.Clienti_Id ") +
                           fromWhere();
  // Data shaping: the clients form the parent recordset, and each gets a child chapter named
  // Scadenze holding the deadline rows whose Clienti_Id equals its CLIENTI_ID.
  setCommandText(QStringLiteral(" SHAPE {") + clienti + QStringLiteral("}  AS Clienti APPEND ({") + scadenze +
                 QStringLiteral("}  AS Scadenze RELATE 'CLIENTI_ID' TO 'Clienti_Id') AS Scadenze"));
}

dtrScadenze::dtrScadenze() : BandedReport(QStringLiteral("Stampa Scadenze")) {
  Report::addLetterheadBand(*this, 615, 6795);
  auto &ph = pageHeader(QStringLiteral("Intestazione"), 900);
  ph.label(0, 0, 6000, QStringLiteral("Lista Scadenze"))
      .setName(QStringLiteral("lblTitolo"))
      .setFont(titolo());
  ph.label(8500, 0, 2700, QStringLiteral("Pagina %p di %P")).setAlign(Report::Align::Right);
  ph.box(0, 420, 11200, 300, QColor(0xE0E0E0));
  ph.columns(460, detail(QStringLiteral("Dettaglio"), 300),
             {{"Data", "Data", 0, 1100},
              {"Tipo", "Tipo", 1150, 2000},
              {"Responsabile", "Responsabile", 3200, 1700},
              {"Cliente", "Cliente", 4950, 2600},
              {"Eseguita il", "Eseguita_Il", 7600, 1100},
              {"Descrizione:", "Descrizione", 8750, 2450}});
  pageFooter(QStringLiteral("PiePagina"), 0);
  reportFooter(QStringLiteral("PieReport"), 0);
}

void dtrScadenze::init(const dteScadenze &dte) {
  Report::SetIntestazioneReport(*this);
  setData(dte.open());
}

dtrScadenzeClienti::dtrScadenzeClienti() : BandedReport(QStringLiteral("Scadenze per cliente")) {
  Report::addLetterheadBand(*this, 615, 6795);
  auto &ph = pageHeader(QStringLiteral("Intestazione"), 450);
  ph.label(0, 0, 6000, QStringLiteral("Scadenze per cliente"))
      .setName(QStringLiteral("lblTitolo"))
      .setFont(titolo());
  ph.label(8500, 0, 2700, QStringLiteral("Pagina %p di %P")).setAlign(Report::Align::Right);
  auto &gh = groupHeader(QStringLiteral("TestaCliente"), 1000);
  gh.label(0, 60, 3000, QStringLiteral("Lista Scadenze")).setBold();
  gh.label(0, 340, 1100, QStringLiteral("Cliente")).setBold();
  gh.field(QStringLiteral("RAGIONE_SOCIALE"), 1150, 340, 8000).setBold();
  gh.box(0, 660, 11200, 300, QColor(0xE0E0E0));
  gh.columns(700, detail(QStringLiteral("Dettaglio"), 300),
             {{"Data", "Data", 0, 1100},
              {"Tipo", "Tipo", 1150, 2600},
              {"Responsabile", "Responsabile", 3800, 1900},
              {"Eseguita il", "Eseguita_Il", 5750, 1300},
              {"Eseguita da:", "Eseguita_Da", 7100, 2000},
              {"Verificata da:", "Verificata_Da", 9150, 2050}});
  groupFooter(QStringLiteral("PieCliente"), 200);
  pageFooter(QStringLiteral("PiePagina"), 0);
  reportFooter(QStringLiteral("PieReport"), 0);
}

void dtrScadenzeClienti::init(const dteScadenzeCliente &dte, bool paginaPerCliente) {
  Report::SetIntestazioneReport(*this);
  setData(dte.open());
  // PieCliente is the group footer that closes each client, so a break after it starts every
  // client on a new page.
  section(QStringLiteral("PieCliente")).setPageBreakAfter(paginaPerCliente);
}

Scadenze_Stampa::Scadenze_Stampa() {
  setObjectName(QStringLiteral("Scadenze_Stampa"));
  setWindowTitle(QStringLiteral("Stampa Scadenze"));
  Forms::Grid(this, 2).add({
      {Data_Da, "Data_Da", "Data Da:"},
      {Data_A, "Data_A", "Data A:"},
      {Responsabile, "Responsabile", "Responsabile:"},
      {Tipo_Contabilita, "Tipo_Contabilita", "Tipo Contabilità:"},
      {Periodo_Liquidazione, "Periodo_Liquidazione", "Periodo Liquidazione:"},
      {Modello_Reddito, "Modello_Reddito", "Modello Reddito:"},
      {RotturaCliente, "RotturaCliente", Forms::Caption("Rompi per cliente")},
      {Break, "Break", Forms::Caption("Pagina per cliente")},
      {Refresh, "Refresh", Forms::Caption(QString())},
  });
  // Data_A gets a check box; filtra reads a null Value as no upper bound.
  Data_A->setCheckBox(true);
  Refresh->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
  Refresh->setToolTip(QStringLiteral("Stampa"));
  // Break only matters when the print breaks by client. It follows RotturaCliente and starts
  // disabled to match that box's unchecked state.
  Break->setEnabled(false);
  connect(RotturaCliente, &QCheckBox::toggled, Break, &QWidget::setEnabled);
  connect(Refresh, &QPushButton::clicked, this, &Scadenze_Stampa::Refresh_Click);
}

void Scadenze_Stampa::loadStep() {
  Responsabile->setTabella(QStringLiteral("Employee"));
  Tipo_Contabilita->setTabella(QStringLiteral("Tipi_Contabilita"));
  Periodo_Liquidazione->setTabella(QStringLiteral("Periodi_Liquidazione"));
  Modello_Reddito->setTabella(QStringLiteral("Modelli_Redditi"));
  for (help *filtro : {Responsabile, Tipo_Contabilita, Periodo_Liquidazione, Modello_Reddito})
    filtro->setModo(1);
  // The default range starts today at midnight and has no end, since Data_A starts unchecked.
  Data_Da->setValue(QDateTime(Clock::today(), QTime(0, 0)));
  Data_A->setChecked(false);
}

void Scadenze_Stampa::filtra(ScadenzeFiltro &f) const {
  const QVariant al = Data_A->Value();
  // A null value becomes the empty string that fromWhere reads as no upper bound. Otherwise the
  // date, without its time, becomes an SQL literal here, while Data_Da stays a QDate and is
  // formatted in fromWhere.
  f.Data_A = al.isNull() ? QString() : DAL::SqlDate(al.toDateTime().date());
  f.Data_Da = Data_Da->date();
  f.Modello_Reddito = Modello_Reddito->GetValue();
  f.Periodo_Liquidazione = Periodo_Liquidazione->GetValue();
  f.Tipo_Contabilita = Tipo_Contabilita->GetValue();
  f.Responsabile = Responsabile->GetValue();
}

// The order matters: filtra fills the command's fields, ApplyFilter builds its text from them, and
// init opens it. A DbError anywhere in the block leaves report empty, and the early return keeps
// it from being dereferenced.
void Scadenze_Stampa::Refresh_Click() {
  std::unique_ptr<Report::BandedReport> report;
  try {
    if (RotturaCliente->isChecked()) {
      dteScadenzeCliente dte;
      filtra(dte);
      dte.ApplyFilter();
      auto r = std::make_unique<dtrScadenzeClienti>();
      r->init(dte, Break->isChecked());
      report = std::move(r);
    } else {
      dteScadenze dte;
      filtra(dte);
      dte.ApplyFilter();
      auto r = std::make_unique<dtrScadenze>();
      r->init(dte);
      report = std::move(r);
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  report->showReplacing(preview_);
}
