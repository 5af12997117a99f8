/*
 * Prints the average delay of deadlines in the chosen year and month, counted in days from each
 * deadline's date to today. Results can be filtered by responsible, accounting type, liquidation
 * period and income model. The window's fields fill a RitardoFiltro, whose where() is shared by
 * two data sources. The flat source works per deadline type and is copied into SCADENZE_RITARDO
 * inside a transaction; the shape command groups per employee with a per-type breakdown. Each
 * source feeds its own banded report, and the split check box chooses which one Refresh_Click
 * builds and shows.
 */
#include "scadenzeritardo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <memory>

#include "controls/help.h"
#include "controls/mesi.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "statoscadenza.h"
#include "ui/msgbox.h"

namespace {

// A zero id means no filter and adds nothing; example: Responsabile 7 appends " AND
// s.RESPONSABILE=7".
void condizione(QString &sql, const char *prima, qint32 id) {
  if (id != 0) sql += QString::fromLatin1(prima) + QString::number(id);
}

Report::Font titolo() {
  Report::Font f;
  f.pointSize = 12;
  f.bold = true;
  return f;
}

}  // namespace

QString RitardoFiltro::where() const {
  // The date range for Anno and Mese comes first, so every optional clause can start with AND.
  QString sql = QStringLiteral("WHERE ") + DAL::SqlDateRange(QStringLiteral("DATA"), Anno, Mese);
  condizione(sql, " AND s.RESPONSABILE=", Responsabile);
  condizione(sql, " AND C.TIPO_CONTABILITA=", Tipo_Contabilita);
  condizione(sql, "  AND C.PERIODO_LIQUIDAZIONE=", Periodo_Liquidazione);
  condizione(sql, " AND C.MODELLO_REDDITO=", Modello_Reddito);
  return sql;
}

bool dteScadenzeRitardo::ApplyFilter() {
  if (DAL::ExecuteSQL(QStringLiteral("DELETE FROM SCADENZE_RITARDO"))) return false;
  // DateDiff counts days from DATA to today, so a deadline dated later than today lowers the
  // average. Example: two deadlines of one type dated 10 and 4 days ago give 7.00.
  righe_ = DAL::OpenRecordset(QStringLiteral("SELECT TS.Descrizione AS [TIPO], "
                                             "ROUND(AVG(DateDiff(\"d\",DATA,Date())),2)  AS [Ritardo_medio] "
                                             "FROM (CLIENTI AS C INNER JOIN Scadenze AS S ON C.CLIENTI_ID = S.Cliente) "
                                             "INNER JOIN Tipi_Scadenze AS TS ON S.Tipo = TS.Tipi_Scadenze_Id ") +
                              where() + QStringLiteral(" GROUP BY TS.DESCRIZIONE ORDER BY TS.DESCRIZIONE"));
  // Prepared once and reused for each grouped row; each row's type and average are bound in column
  // order.
  const std::unique_ptr<DAL::Prepared> inserisci =
      DAL::connection().prepare(QStringLiteral("INSERT INTO SCADENZE_RITARDO(TIPO,RITARDO_MEDIO) VALUES (?,?)"));
  for (DAL::Recordset r = righe_; !r.Eof(); r.MoveNext())
    if (DAL::ExecutePrepared(*inserisci, {r.Fields(0), r.Fields(1)})) return false;
  // The command text reads back the table just filled, and it is set only when the loop ends
  // without returning.
  setCommandText(QStringLiteral("SELECT * FROM SCADENZE_RITARDO"));
  return true;
}

void dteScadenzeRitardoDip::ApplyFilter() {
  // A data-shaping command. The parent lists each employee's average over all their deadlines,
  // with their Employee_Id; the child lists each type's average per responsible, related on
  // Employee_Id to responsabile. where() is applied to both, so the two levels cover the same
  // deadlines.
  setCommandText(QStringLiteral(" SHAPE {Select E.Cognome,"
                                "Round(Avg(DateDiff(\"d\",Data,Date())),2) as [Ritardo medio] "
                                " ,E.Employee_Id From EMPLOYEE AS E INNER JOIN "
                                "(CLIENTI AS C INNER JOIN Scadenze AS S "
                                "ON C.CLIENTI_ID = S.Cliente) ON "
                                "E.EMPLOYEE_ID = S.Responsabile ") +
                 where() +
                 QStringLiteral(" group by e.Cognome,e.Employee_Id}  AS "
                                "Dipendenti APPEND ("
                                "{SELECT ts.Descrizione,"
                                " S.responsabile  , "
                                " Round(Avg(DateDiff(\"d\", Data, DATE())) ,2) "
                                "AS Ritardo "
                                "FROM  (CLIENTI AS C INNER JOIN Scadenze AS S "
                                "ON C.CLIENTI_ID = S.Cliente) "
                                "INNER JOIN Tipi_Scadenze AS ts "
                                "ON S.Tipo = ts.Tipi_Scadenze_Id ") +
                 where() +
                 QStringLiteral(" GROUP BY ts.Descrizione,S.responsabile}  "
                                "AS Scadenze RELATE 'Employee_Id' "
                                "TO 'responsabile') AS Scadenze"));
}

dtrScadenzeRitardo::dtrScadenzeRitardo() : BandedReport(QStringLiteral("Lista Ritardi Scadenze")) {
  Report::addLetterheadBand(*this, 615, 6795);
  // A grey bar lies behind the two column captions; the detail fields sit under them at the same x
  // and width.
  auto &ph = pageHeader(QStringLiteral("Intestazione"), 900);
  ph.label(0, 0, 7000, QStringLiteral("Lista Ritardi Scadenze")).setFont(titolo());
  ph.box(0, 420, 8000, 300, QColor(0xE0E0E0));
  ph.label(0, 460, 4500, QStringLiteral("Tipo Scadenza:"));
  ph.label(4600, 460, 3300, QStringLiteral("Ritardo Medio (in giorni)")).setAlign(Report::Align::Right);
  auto &det = detail(QStringLiteral("Dettaglio"), 300);
  det.field(QStringLiteral("TIPO"), 0, 0, 4500);
  det.field(QStringLiteral("Ritardo_Medio"), 4600, 0, 3300)
      .setAlign(Report::Align::Right)
      .setFormat(QStringLiteral("0.00"));
  pageFooter(QStringLiteral("PiePagina"), 0);
  reportFooter(QStringLiteral("PieReport"), 0);
}

void dtrScadenzeRitardo::init(const Report::ReportData &rows) {
  Report::SetIntestazioneReport(*this);
  setData(rows);
}

dtrScadenzeRitardo_Dipendente::dtrScadenzeRitardo_Dipendente()
    : BandedReport(QStringLiteral("Analisi ritardo medio per dipendente")) {
  Report::addLetterheadBand(*this, 615, 6795);
  auto &ph = pageHeader(QStringLiteral("Intestazione"), 450);
  ph.label(0, 0, 7000, QStringLiteral("Analisi ritardo medio per dipendente")).setFont(titolo());
  ph.label(8500, 0, 2700, QStringLiteral("Pagina %p di %P")).setAlign(Report::Align::Right);
  // The group header carries the employee's name and overall average from the parent rows, plus
  // the breakdown's captions; the detail band prints one child row per type.
  auto &gh = groupHeader(QStringLiteral("TestaDipendente"), 1300);
  gh.box(0, 60, 8000, 300, QColor(0xE0E0E0));
  gh.label(0, 100, 4500, QStringLiteral("Dipendente")).setBold();
  gh.label(4600, 100, 3300, QStringLiteral("Ritardo Medio")).setBold().setAlign(Report::Align::Right);
  gh.field(QStringLiteral("Cognome"), 0, 400, 4500);
  // "Ritardo medio" has to match the parent query's alias, space included.
  gh.field(QStringLiteral("Ritardo medio"), 4600, 400, 3300)
      .setAlign(Report::Align::Right)
      .setFormat(QStringLiteral("0.00"));
  gh.label(0, 750, 3000, QStringLiteral("Ripartizione")).setBold();
  gh.label(500, 1000, 4000, QStringLiteral("Tipo Scadenza"));
  gh.label(4600, 1000, 3300, QStringLiteral("Ritardo Medio")).setAlign(Report::Align::Right);
  auto &det = detail(QStringLiteral("Dettaglio"), 300);
  det.field(QStringLiteral("Descrizione"), 500, 0, 4000);
  det.field(QStringLiteral("Ritardo"), 4600, 0, 3300)
      .setAlign(Report::Align::Right)
      .setFormat(QStringLiteral("0.00"));
  groupFooter(QStringLiteral("PieDipendente"), 200);
  pageFooter(QStringLiteral("PiePagina"), 0);
  reportFooter(QStringLiteral("PieReport"), 0);
}

void dtrScadenzeRitardo_Dipendente::init(const dteScadenzeRitardoDip &dte) {
  Report::SetIntestazioneReport(*this);
  // Refresh_Click calls ApplyFilter before this, so the shape command is set when open() runs.
  setData(dte.open());
}

Scadenze_Ritardo::Scadenze_Ritardo() {
  setObjectName(QStringLiteral("Scadenze_Ritardo"));
  setWindowTitle(QStringLiteral("Analisi Ritardi Scadenze"));
  Forms::Grid(this, 2).add({
      {Anno, "Anno", "Anno:"},
      {Mese, "Mese", "Mese:"},
      {Responsabile, "Responsabile", "Responsabile:"},
      {Tipo_Contabilita, "Tipo_Contabilita", "Tipo Contabilità:"},
      {Periodo_Liquidazione, "Periodo_Liquidazione", "Periodo Liquidazione:"},
      {Modello_Reddito, "Modello_Reddito", "Modello Reddito:"},
      {split, "split", Forms::Caption("Raggruppa per dipendente")},
      {Refresh, "Refresh", Forms::Caption(QString())},
  });
  // The only button prints; its caption is empty and its icon comes from the theme.
  Refresh->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
  Refresh->setToolTip(QStringLiteral("Stampa"));
  connect(Refresh, &QPushButton::clicked, this, &Scadenze_Ritardo::Refresh_Click);
}

void Scadenze_Ritardo::loadStep() {
  const QDate oggi = Clock::today();
  Anno->setText(QString::number(oggi.year()));
  Responsabile->setTabella(QStringLiteral("Employee"));
  Tipo_Contabilita->setTabella(QStringLiteral("Tipi_Contabilita"));
  Periodo_Liquidazione->setTabella(QStringLiteral("Periodi_Liquidazione"));
  Modello_Reddito->setTabella(QStringLiteral("Modelli_Redditi"));
  for (help *filtro : {Responsabile, Tipo_Contabilita, Periodo_Liquidazione, Modello_Reddito})
    filtro->setModo(1);
  riempiMesi(Mese);
  // The list is indexed from 0, so month m selects index m - 1: March, index 2.
  Mese->setCurrentIndex(oggi.month() - 1);
}

bool Scadenze_Ritardo::filtra(RitardoFiltro &f) const {
  const std::optional<int> anno = DAL::parseAnno(Anno->text());
  if (!anno) {
    Ui::MsgBox(QStringLiteral("Anno non valido"), Ui::Buttons::Ok, QStringLiteral("Errore Immissione Anno"),
               Ui::Icon::Critical);
    return false;
  }
  f.Anno = *anno;
  // The month is taken from the item's data, not from its index.
  f.Mese = Mese->currentData().toInt();
  // where() skips any of these lookup values that is 0.
  f.Responsabile = Responsabile->GetValue();
  f.Tipo_Contabilita = Tipo_Contabilita->GetValue();
  f.Periodo_Liquidazione = Periodo_Liquidazione->GetValue();
  f.Modello_Reddito = Modello_Reddito->GetValue();
  return true;
}

void Scadenze_Ritardo::Refresh_Click() {
  std::unique_ptr<Report::BandedReport> report;
  try {
    // On the flat path the table is emptied and refilled in one transaction. When ApplyFilter
    // returns false, the scope ends without a commit and nothing is printed.
    if (!split->isChecked()) {
      dteScadenzeRitardo dte;
      if (!filtra(dte)) return;
      Report::ReportData rows;
      {
        // Emptied and refilled at once; the print shows the rows of this fill, whatever another
        // desk writes into the table meanwhile.
        DAL::Transaction t;
        if (!dte.ApplyFilter()) return;
        // Rows come from the grouped select that ApplyFilter kept, taken before the commit.
        rows = Report::ReportData(dte.righe());
        t.commit();
      }
      auto r = std::make_unique<dtrScadenzeRitardo>();
      r->init(rows);
      report = std::move(r);
    } else {
      dteScadenzeRitardoDip dte;
      if (!filtra(dte)) return;
      // No transaction here: the shape command only reads.
      dte.ApplyFilter();
      auto r = std::make_unique<dtrScadenzeRitardo_Dipendente>();
      r->init(dte);
      report = std::move(r);
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  // Reached only with a report built, since every failure above returns first.
  report->showReplacing(preview_);
}
