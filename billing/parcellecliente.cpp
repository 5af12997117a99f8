/*
 * Prints the saved drafts or invoices, grouped by client or as one list. Parcelle_Per_Cliente lays
 * out a banded report once in its constructor; Prepara then builds, on each print, the title, the
 * footer label, the amount formats and a hierarchical SHAPE command whose parent rows are the
 * groups and whose child rows are the documents, and MakeReport shows the result modeless.
 * Parcelle_Cliente is the window that asks for the type, the date range and the grouping, and
 * builds a new report on each click of Stampa.
 */
#include "parcellecliente.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/dtpicker.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace {
// Background of the page and group header boxes.
const QColor kGrigio(0xE0E0E0);
// Colour of the group rules and the detail rows' side lines.
const QColor kLinea(0xC0C0C0);
}  // namespace

Parcelle_Per_Cliente::Parcelle_Per_Cliente() : BandedReport(QStringLiteral("Parcelle per clienti")) {
  using Report::Align;
  Report::addLetterheadBand(*this, 585, 8490);
  auto &in = pageHeader(QStringLiteral("Intestazione"), 660);
  in.box(0, 0, 11225, 570, kGrigio);
  in.label(113, 113, 5000, QString()).setName(QStringLiteral("lblTitolo")).setBold();
  in.label(8957, 113, 2040, QStringLiteral("Pagina %p di %P")).setAlign(Align::Right);

  // The header's captions start at the same x positions as the detail fields below (2721, 4195,
  // 5896, 7597, 9298), so each caption heads its column.
  auto &cl = groupHeader(QStringLiteral("Clienti"), 795);
  cl.box(0, 0, 11220, 795, kGrigio);
  cl.field(QStringLiteral("Ragione_Sociale"), 113, 113, 4410).setName(QStringLiteral("tbCliente")).setBold();
  cl.label(113, 454, 2500, QStringLiteral("Cliente:")).setBold();
  cl.label(2721, 454, 1020, QStringLiteral("Numero")).setBold();
  cl.label(4195, 454, 1590, QStringLiteral("Data")).setBold();
  cl.label(5896, 454, 1365, QStringLiteral("Ritenuta")).setBold().setAlign(Align::Right);
  cl.label(7597, 454, 1470, QStringLiteral("Cassa")).setBold().setAlign(Align::Right);
  cl.label(9298, 454, 1815, QStringLiteral("Totale")).setBold().setAlign(Align::Right);
  cl.line(0, 780, 11220).setColor(kLinea);

  auto &det = detail(QStringLiteral("Dettaglio"), 227);
  // Grouped, the child rows select RAGIONE_SOCIALE as '', so this column is blank and the name
  // shows in the group header; ungrouped, each row shows its own client while the header shows
  // "(Tutti i Clienti)".
  det.field(QStringLiteral("Ragione_Sociale"), 113, 0, 2381).setName(QStringLiteral("TextBox3"));
  det.field(QStringLiteral("Numero_Documento"), 2721, 0, 1020)
      .setName(QStringLiteral("TextBox1"))
      .setAlign(Align::Right);
  det.field(QStringLiteral("Data_Documento"), 4195, 0, 1590).setName(QStringLiteral("TextBox2"));
  det.field(QStringLiteral("Ritenuta_Acconto"), 5896, 0, 1365)
      .setName(QStringLiteral("Ritenuta"))
      .setAlign(Align::Right);
  det.field(QStringLiteral("Cassa_Previdenza"), 7597, 0, 1470)
      .setName(QStringLiteral("Cassa"))
      .setAlign(Align::Right);
  det.field(QStringLiteral("Totale_Documento"), 9298, 0, 1815)
      .setName(QStringLiteral("Totale"))
      .setAlign(Align::Right);
  det.line(0, 0, 0, 227).setColor(kLinea);
  det.line(11220, 0, 0, 227).setColor(kLinea);

  auto &piede = groupFooter(QStringLiteral("Piede"), 403);
  piede.line(0, 0, 11220).setColor(kLinea);
  piede.label(7483, 113, 1900, QStringLiteral("Totale Cliente:")).setName(QStringLiteral("lblTot")).setBold();
  // Summed over the group: one client's documents when grouped, every document listed when not,
  // since there is then a single parent row.
  piede.sum(QStringLiteral("Totale_Documento"), 9411, 113, 1710, Report::SumOver::Group)
      .setName(QStringLiteral("Somma"))
      .setAlign(Align::Right)
      .setBold()
      .setFormat(Report::Format::money);
  pageFooter(QStringLiteral("Section3"), 360);
  reportFooter(QStringLiteral("Section5"), 360);
  page().orientation = QPageLayout::Landscape;
}

QString Parcelle_Per_Cliente::EuroFormat_Format(const QVariant &v) { return Report::Format::moneyOrZero(v); }

// inizio and fine are SQL date literals or empty; an empty one adds no bound. With only inizio, d
// is " AND DATA_DOCUMENTO>=" and that date. Any type but "Fattura" is titled as drafts.
void Parcelle_Per_Cliente::Prepara(const QString &inizio, const QString &fine, const QString &tipo,
                                   bool raggruppato) {
  QString d;
  if (!inizio.isEmpty()) d += QStringLiteral(" AND DATA_DOCUMENTO>=") + inizio;
  if (!fine.isEmpty()) d += QStringLiteral(" AND DATA_DOCUMENTO<=") + fine;
  const QString t = DAL::SqlString(tipo);
  Report::SetIntestazioneReport(*this);
  QString titolo =
      tipo == QStringLiteral("Fattura") ? QStringLiteral("Lista Parcelle") : QStringLiteral("Lista Bozze");
  QString comando;
  if (raggruppato) {
    titolo += QStringLiteral(" per cliente");
    // The date range is applied to both the parent and the child query, so a client is listed only
    // when it has a document of the type in range, and only those documents are shown under it.
    comando = QStringLiteral("SHAPE {SELECT RAGIONE_SOCIALE,CLIENTI_ID FROM CLIENTI ") +
              QStringLiteral("WHERE CLIENTI_ID ") +
              QStringLiteral("IN(SELECT DISTINCT CLIENTE FROM FATTURE WHERE Tipo=") + t +
              QStringLiteral(" ") + d + QStringLiteral(")} AS Clienti ") +
              QStringLiteral("APPEND ({SELECT *,'' as RAGIONE_SOCIALE FROM FATTURE F ") +
              QStringLiteral("INNER JOIN FATTURE_TOTALI FT  ") +
              QStringLiteral("ON F.FATTURE_ID=FT.FATTURA WHERE Tipo=") + t + QStringLiteral(" ") + d +
              QStringLiteral("} ") +
              QStringLiteral("AS Fatture RELATE 'CLIENTI_ID' TO 'CLIENTE') as Fatture ");
    // Set again on every grouped print: the ungrouped one changes it.
    label(QStringLiteral("lblTot")).setText(QStringLiteral("Totale Cliente:"));
  } else {
    titolo += QStringLiteral(" (tutti i clienti)");
    // A single parent row with CLIENTI_ID 'X', and every document selects 'X' as CLIENTE, so all
    // of them relate to that one row.
    comando = QStringLiteral("SHAPE {SELECT '(Tutti i Clienti)' as RAGIONE_SOCIALE,") +
              QStringLiteral("'X' AS CLIENTI_ID} AS CLIENTI APPEND ( ") +
              QStringLiteral("{SELECT NUMERO_DOCUMENTO,DATA_DOCUMENTO, ") +
              QStringLiteral(" TOTALE_DOCUMENTO,RITENUTA_ACCONTO,CASSA_PREVIDENZA,") +
              QStringLiteral("'X' AS CLIENTE,C.RAGIONE_SOCIALE From ") +
              QStringLiteral("(Fatture F Inner JOin Fatture_Totali FT On ") +
              QStringLiteral("F.Fatture_id=FT.Fattura)") + QStringLiteral("Inner Join ") +
              QStringLiteral("Clienti C on F.Cliente=C.Clienti_Id ") + QStringLiteral(" Where Tipo=") + t +
              QStringLiteral(" ") + d +
              QStringLiteral("} AS Fatture Relate CLienti_Id To Cliente) as Fatture ");
    label(QStringLiteral("lblTot")).setText(QStringLiteral("Totale:"));
  }
  label(QStringLiteral("lblTitolo")).setText(titolo);
  // Set on each Prepara, so the three amount cells of the detail print through EuroFormat_Format.
  for (const char *cella : {"Ritenuta", "Cassa", "Totale"})
    item(QStringLiteral("Dettaglio"), QString::fromLatin1(cella)).setFormat(EuroFormat_Format);
  // A failed command throws DAL::DbError to the caller; Refresh_Click shows it.
  setData(Report::openCommand(comando));
}

// The QPointer becomes null once Qt deletes the preview widget.
QPointer<QWidget> Parcelle_Per_Cliente::MakeReport(const QString &inizio, const QString &fine,
                                                   const QString &tipo, const bool &raggruppato) {
  Prepara(inizio, fine, tipo, raggruppato);
  return show(Report::ShowMode::Modeless);
}

Parcelle_Cliente::Parcelle_Cliente() {
  setObjectName(QStringLiteral("Parcelle_Cliente"));
  setWindowTitle(QStringLiteral("Parcelle Emesse"));
  QGroupBox *ricerca = nullptr;
  Forms::make(this, {ricerca, "Frame1", Forms::Caption("Ricerca")});
  QRadioButton *opzioni[2] = {};
  // Button id 1 ("Parcelle") prints invoices and id 0 ("Bozze") drafts; Parcelle is checked by
  // default.
  Forms::Grid(ricerca, 2)
      .add({
          {opzioni[1], "Tipo_1", Forms::Caption("Parcelle")},
          {opzioni[0], "Tipo_0", Forms::Caption("Bozze")},
          Forms::br,
          {Data_Da, "Data_Da", "Data Da:"},
          {Data_A, "Data_A", "Data A:"},
          Forms::br,
          {Raggruppamento, "Raggruppamento", Forms::Caption("Raggruppa per cliente:")},
          {Refresh, "Refresh", Forms::Caption("Stampa")},
      });
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(ricerca);
  layout->addStretch(1);
  Tipo = new QButtonGroup(this);
  Tipo->setObjectName(QStringLiteral("Tipo"));
  Tipo->addButton(opzioni[0], 0);
  Tipo->addButton(opzioni[1], 1);
  opzioni[1]->setChecked(true);
  for (DTPicker *d : {Data_Da, Data_A}) d->setCheckBox(true);
  Refresh->setToolTip(QStringLiteral("Stampa"));
  connect(Refresh, &QPushButton::clicked, this, &Parcelle_Cliente::Refresh_Click);
}

void Parcelle_Cliente::loadStep() {
  const QDate oggi = Clock::today();
  // Data_A starts a month after today; both dates start unticked, so a first print has no bounds.
  Data_Da->setValue(oggi);
  Data_A->setValue(oggi.addMonths(1));
  Data_Da->setChecked(false);
  Data_A->setChecked(false);
}

void Parcelle_Cliente::activateStep() {
  ShowChildForm(this, false);
  SetToolbarButtons(true, true, true, true, true);
}

void Parcelle_Cliente::Refresh_Click() {
  // An unticked date passes an empty string, and Prepara adds no bound for it.
  const QString inizio = Data_Da->isChecked() ? DAL::SqlDate(Data_Da->date()) : QString();
  const QString fine = Data_A->isChecked() ? DAL::SqlDate(Data_A->date()) : QString();
  const QString tipo = Tipo->checkedId() == 1 ? QStringLiteral("Fattura") : QStringLiteral("Bozza");
  const bool raggruppato = Raggruppamento->isChecked();
  try {
    // A new report each print: the preview keeps its own pages.
    Parcelle_Per_Cliente r;
    // anteprima_ holds only the latest preview; an earlier one is not closed here.
    anteprima_ = r.MakeReport(inizio, fine, tipo, raggruppato);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}
