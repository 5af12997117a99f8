/*
 * Implements the balance by category. Bilancio reads the filter, stores it in the shared
 * dteBilancio instance and calls ApplyFilter, then builds the short or extended report,
 * initializes it and opens its preview. The short report runs its own grouped query built from
 * joins and condizioni; the extended one opens the instance's SHAPE command, so ApplyFilter must
 * run before its DataReport_Initialize. Both reports share the page header from intestazione, the
 * amount format and the title.
 */
#include "bilancio.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"

namespace {
// Fill colour of the page header's box.
const QColor kGrigio(0xE0E0E0);
}

// One shared instance: the filter written by Search_Click stays in it for both reports to read.
dteBilancio &dteBilancio::instance() {
  static dteBilancio d;
  return d;
}

// Joins each report to its item (RAPPORTINI_VOCI) and the item to its category; it goes between a
// SELECT list and the WHERE.
QString dteBilancio::joins() {
  return QStringLiteral("FROM RAPPORTINI R INNER JOIN ") +
         QStringLiteral("(RAPPORTINI_VOCI RV INNER JOIN CATEGORIE C ") +
         QStringLiteral("ON RV.CATEGORIE_ID=C.CATEGORIE_ID) ON ") +
         QStringLiteral("R.RAPPORTINI_VOCI_ID=RV.RAPPORTINI_VOCI_ID ");
}

// Each condition starts with " AND " so it can follow "WHERE (1=1) "; with no category (0) and
// both dates empty it returns an empty string and every report is selected.
QString dteBilancio::condizioni() const {
  QString w;
  if (CategoriaId != 0) w += QStringLiteral(" AND C.CATEGORIE_ID=") + QString::number(CategoriaId);
  if (!DataIni.isEmpty()) w += QStringLiteral(" AND DATA_CREAZIONE>=") + DataIni;
  if (!DataFine.isEmpty()) w += QStringLiteral(" AND DATA_CREAZIONE<=") + DataFine;
  return w;
}

// The parent query gives one row per category with its total; the child gives one row per category
// and item. RELATE links them on CATEGORIA, so each category row holds its items as the child
// "Prestazioni".
void dteBilancio::ApplyFilter() {
  const QString w = QStringLiteral("WHERE (1=1) ") + condizioni();
  const QString padre = QStringLiteral("SELECT C.DESCRIZIONE AS CATEGORIA,SUM(R.IMPORTO)  AS [TOT PREST] ") +
                        joins() + w + QStringLiteral(" GROUP BY c.DESCRIZIONE ");
  const QString figlio =
      QStringLiteral("SELECT C.DESCRIZIONE as CATEGORIA,rv.descrizione as Prestazione,SUM(r.IMPORTO) ") +
      QStringLiteral("as [Importo Prestazione] ") + joins() + w +
      QStringLiteral(" GROUP BY C.Descrizione,rv.descrizione ");
  ComandoSql = QStringLiteral(" SHAPE {") + padre + QStringLiteral("}  AS ") +
               QStringLiteral("Categorie APPEND ({") + figlio + QStringLiteral("} ") +
               QStringLiteral(" AS Prestazioni RELATE 'CATEGORIA' TO 'CATEGORIA') ") +
               QStringLiteral("AS Prestazioni ");
  setCommandText(ComandoSql);
}

QString formatoBilancio(const QVariant &v) {
  // The formatter is built on the first call and reused afterwards.
  static const Report::Formatter f = Report::Format::pattern(QStringLiteral("\"€\" #.##"));
  return f(v);
}

// With only the end date set the title is "Bilancio al " plus that date; with neither date set it
// is just "Bilancio".
QString titoloBilancio(const PeriodoBilancio &p) {
  QString t = QStringLiteral("Bilancio");
  if (p.dal.isValid()) t += QStringLiteral(" dal ") + p.dal.toString(QStringLiteral("dd/MM/yyyy"));
  if (p.al.isValid()) t += QStringLiteral(" al ") + p.al.toString(QStringLiteral("dd/MM/yyyy"));
  return t;
}

namespace {

// The page header both forms share: band, title, page count and the two column headings.
void intestazione(Report::BandedReport &r, int altezza, int larghezzaTitolo) {
  auto &in = r.pageHeader(QStringLiteral("Intestazione"), altezza);
  in.box(0, 0, 9525, 1245, kGrigio);
  // Created empty; each DataReport_Initialize finds it by the name lblIntestazione and writes the
  // title, so the name must not change.
  in.label(113, 113, larghezzaTitolo, QString()).setName(QStringLiteral("lblIntestazione")).setBold();
  in.label(6350, 113, 3060, QStringLiteral("Pagina %p di %P")).setAlign(Report::Align::Right);
  in.label(113, 794, 3000, QStringLiteral("Prestazione")).setBold();
  in.label(5102, 794, 3000, QStringLiteral("Totale Prestazioni")).setBold();
}

}  // namespace

rptBilancio::rptBilancio() : BandedReport(QStringLiteral("Bilancio")) {
  Report::addLetterheadBand(*this, 630, 8504);
  intestazione(*this, 1380, 6123);
  auto &det = detail(QStringLiteral("Section1"), 345);
  det.field(QStringLiteral("Categoria"), 113, 0, 2040).setName(QStringLiteral("TextBox1"));
  det.field(QStringLiteral("Tot Prest"), 5102, 0, 2040)
      .setName(QStringLiteral("TextBox2"))
      .setFormat(formatoBilancio);
  pageFooter(QStringLiteral("Section3"), 360);
  auto &pie = reportFooter(QStringLiteral("Section5"), 572);
  pie.line(0, 0, 9524);
  pie.label(113, 113, 3000, QStringLiteral("Totale Generale")).setBold();
  // The report-level sum of the category totals is the grand total.
  pie.sum(QStringLiteral("Tot Prest"), 5102, 113, 2955, Report::SumOver::Report)
      .setName(QStringLiteral("Function1"))
      .setFormat(formatoBilancio);
}

// Runs the same query as ApplyFilter's parent, without SHAPE, so the short form reads flat rows of
// category and total under the instance's current filter.
void rptBilancio::DataReport_Initialize(const PeriodoBilancio &p) {
  Report::SetIntestazioneReport(*this);
  const dteBilancio &dte = dteBilancio::instance();
  setData(
      DAL::OpenRecordset(QStringLiteral("SELECT C.DESCRIZIONE AS CATEGORIA,SUM(r.IMPORTO)  AS [TOT PREST] ") +
                         dteBilancio::joins() + QStringLiteral("WHERE (1=1) ") + dte.condizioni() +
                         QStringLiteral(" GROUP BY C.DESCRIZIONE ")));
  // The label exists from the constructor, so it can be found by name here.
  label(QStringLiteral("lblIntestazione")).setText(titoloBilancio(p));
}

rptBilancio_Esteso::rptBilancio_Esteso() : BandedReport(QStringLiteral("Bilancio Esteso")) {
  Report::addLetterheadBand(*this, 570, 6795);
  intestazione(*this, 1275, 4989);
  // The group header prints each category and its total; the detail band prints that category's
  // items and amounts.
  auto &gh = groupHeader(QStringLiteral("Categorie_Intestazione"), 375);
  gh.field(QStringLiteral("Categoria"), 227, 0, 3510).setName(QStringLiteral("TextBox1")).setBold();
  gh.field(QStringLiteral("Tot Prest"), 5102, 0, 3060)
      .setName(QStringLiteral("TextBox2"))
      .setBold()
      .setFormat(formatoBilancio);
  auto &det = detail(QStringLiteral("Prestazioni_Dettaglio"), 345);
  det.field(QStringLiteral("PRESTAZIONE"), 680, 0, 3405).setName(QStringLiteral("TextBox3"));
  det.field(QStringLiteral("Importo Prestazione"), 4082, 0, 3405)
      .setName(QStringLiteral("TextBox4"))
      .setFormat(formatoBilancio);
  // Both footers have height 0, so they take no space on the page.
  groupFooter(QStringLiteral("Categorie_PièDiPagina"), 0);
  pageFooter(QStringLiteral("PièDiPaginaPagina"), 0);
  auto &pie = reportFooter(QStringLiteral("PièDiPaginaReport"), 571);
  pie.line(0, 0, 9525);
  pie.label(227, 113, 3000, QStringLiteral("Totale Generale")).setBold();
  // The grand total sums the item amounts, which add up to the category totals.
  pie.sum(QStringLiteral("Importo Prestazione"), 5102, 113, 2955, Report::SumOver::Report)
      .setName(QStringLiteral("Function1"))
      .setFormat(formatoBilancio);
}

void rptBilancio_Esteso::DataReport_Initialize(const PeriodoBilancio &p) {
  Report::SetIntestazioneReport(*this);
  setData(dteBilancio::instance().open());
  label(QStringLiteral("lblIntestazione")).setText(titoloBilancio(p));
}

Bilancio::Bilancio() {
  setObjectName(QStringLiteral("Bilancio"));
  setWindowTitle(QStringLiteral("Bilancio"));
  Forms::Grid(this, 2).add({
      {Data_Ini, "Data_Ini", "Data inizio:"},
      {Data_Fine, "Data_Fine", "Data Fine:"},
      Forms::br,
      {Categoria, "Categoria", "Categoria:"},
      {Esteso, "Esteso", Forms::Caption("Formato Esteso")},
      Forms::br,
      {Search, "Search", Forms::Caption("Stampa")},
  });
  // Both dates start unchecked, so by default neither side of the period is bounded.
  for (DTPicker *d : {Data_Ini, Data_Fine}) {
    d->setCheckBox(true);
    d->setChecked(false);
  }
  Categoria->setTabella(QStringLiteral("CATEGORIE"));
  Categoria->setModo(1);
  Search->setToolTip(QStringLiteral("Stampa"));
  connect(Search, &QPushButton::clicked, this, &Bilancio::Search_Click);
}

void Bilancio::Search_Click() {
  dteBilancio &dte = dteBilancio::instance();
  PeriodoBilancio p;
  // The SQL bounds and the title's dates come from the same checked state, so the printed title
  // matches the query.
  dte.DataIni = Data_Ini->isChecked() ? DAL::SqlDate(Data_Ini->date()) : QString();
  dte.DataFine = Data_Fine->isChecked() ? DAL::SqlDate(Data_Fine->date()) : QString();
  if (Data_Ini->isChecked()) p.dal = Data_Ini->date();
  if (Data_Fine->isChecked()) p.al = Data_Fine->date();
  dte.CategoriaId = Categoria->GetValue();
  // The command must be set before the extended report opens it in DataReport_Initialize.
  dte.ApplyFilter();
  try {
    if (Esteso->isChecked()) {
      rptBilancio_Esteso r;
      r.DataReport_Initialize(p);
      // Only the preview is kept, in a QPointer; the report object ends with this block.
      anteprima_ = r.show(Report::ShowMode::Modeless);
    } else {
      rptBilancio r;
      r.DataReport_Initialize(p);
      anteprima_ = r.show(Report::ShowMode::Modeless);
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}
