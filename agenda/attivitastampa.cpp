/*
 * Prints the activity list. The dialog copies its choices into the one shared dteAttivita,
 * ApplyFilter turns them into the SQL text in `query`, and dtrAttivita runs that text into a
 * banded report shown as a preview. The order matters: fields first, then ApplyFilter, then init,
 * because init reads only the composed `query`. A failing query shows its box and nothing is
 * previewed.
 */
#include "attivitastampa.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>
#include <memory>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"

namespace {

// The stored states, in the order of the boxes.
const char *const kStati[] = {"Pianificata", "In Corso", "Eseguita", "Sospesa", "Annullata"};

}  // namespace

// A function-local static, built on the first call and kept for the whole run, so the filter
// chosen for one print is still there at the next.
dteAttivita &dteAttivita::instance() {
  static dteAttivita dte;
  return dte;
}

void dteAttivita::ApplyFilter() {
  // The "(1=1)" lets every filter below append its own " AND ..." without checking whether it
  // comes first. For example, Assegnata_A 7 with Verificata set gives "... WHERE (1=1) AND
  // A.EMPLOYEE_ID=7 AND VERIFICATA_DA IS NOT NULL ORDER BY DATA_PIANIFICATA DESC". An id of 0 or
  // an empty string adds no condition.
  query = QStringLiteral(
      "SELECT A.TITOLO, E.COGNOME AS [ASSEGNATA_A],"
      "A.DATA_PIANIFICATA, A.DATA_SCADENZA, A.STATO "
      "FROM ACTIVITY AS A LEFT JOIN EMPLOYEE AS E ON "
      "A.EMPLOYEE_ID = E.EMPLOYEE_ID WHERE (1=1)");
  if (!Data_Ini.isEmpty()) query += QStringLiteral(" AND DATA_PIANIFICATA>=") + Data_Ini;
  if (!Data_Fine.isEmpty()) query += QStringLiteral(" AND DATA_PIANIFICATA<=") + Data_Fine;
  if (Creata_Da != 0) query += QStringLiteral(" AND A.CREATA_DA=") + QString::number(Creata_Da);
  if (Assegnata_A != 0) query += QStringLiteral(" AND A.EMPLOYEE_ID=") + QString::number(Assegnata_A);
  if (Cliente != 0) query += QStringLiteral(" AND CLIENTI_ID=") + QString::number(Cliente);
  if (Verificata) query += QStringLiteral(" AND VERIFICATA_DA IS NOT NULL");
  // Stato arrives already quoted and comma-joined, giving for example IN ('Pianificata','In
  // Corso'). With no box ticked it is empty, so no state condition is added and every state is
  // listed.
  if (!Stato.isEmpty()) query += QStringLiteral(" AND A.STATO IN (") + Stato + QStringLiteral(") ");
  query += QStringLiteral(" ORDER BY DATA_PIANIFICATA DESC");
  setCommandText(query);
}

dtrAttivita::dtrAttivita() : BandedReport(QStringLiteral("Stampa lista attività")) {
  Report::addLetterheadBand(*this, 615, 6795);
  auto &ph = pageHeader(QStringLiteral("Section2"), 720);
  ph.box(0, 0, 10998, 680, QColor(0xE0E0E0));
  ph.label(0, 0, 6803, QStringLiteral("Lista Attivita pagina %p di %P"));
  // The column fields match the names in the SELECT. The employee's surname is aliased as
  // ASSEGNATA_A so that this column can bind to it.
  ph.columns(340, detail(QStringLiteral("Section1"), 405),
             {{"Titolo", "TITOLO", 0, 2494},
              {"Assegnata a:", "ASSEGNATA_A", 2608, 1710},
              {"Data Pianificata", "DATA_PIANIFICATA", 4649, 1710},
              {"Data Scadenza", "DATA_SCADENZA", 6576, 1695},
              {"Stato", "STATO", 8844, 2154}});
  pageFooter(QStringLiteral("Section3"), 360);
  reportFooter(QStringLiteral("Section5"), 360);
}

// Uses only dte.query, so ApplyFilter must already have run. A query error propagates as
// DAL::DbError to the caller.
void dtrAttivita::init(const dteAttivita &dte) {
  Report::SetIntestazioneReport(*this);
  setData(Report::openCommand(dte.query));
}

Attivita_Stampa::Attivita_Stampa() {
  setObjectName(QStringLiteral("Attivita_Stampa"));
  setWindowTitle(QStringLiteral("Stampa Attività"));
  Forms::Grid(this, 1)
      .add({
          {Data_Ini, "Data_Ini", "Inizio ricerca:"},
          {Data_Fine, "Data_Fine", "Fine ricerca:"},
          {Cliente, "Cliente", "Cliente:"},
          {Assegnata_A, "Assegnata_A", "Assegnata a:"},
          {Creata_Da, "Creata_Da", "Creata Da:"},
          {Verificata, "Verificata", Forms::Caption("Verificata")},
      })
      .addRow({Frame1, "Frame1", Forms::Caption("Stato:")})
      .addRow({Search, "Search", Forms::Caption("Stampa")});
  auto *stati = new QGridLayout(Frame1);
  // The boxes go three to a row: index i goes to row i / 3 and column i % 3, so "Sospesa" (3)
  // starts the second row. The first three states start ticked. Each box's text is the stored
  // state used as the filter value.
  for (int i = 0; i < static_cast<int>(Stato.size()); ++i) {
    Stato[i] = new QCheckBox(QString::fromUtf8(kStati[i]), Frame1);
    Stato[i]->setObjectName(QStringLiteral("Stato"));
    Stato[i]->setProperty("Index", i);
    Stato[i]->setChecked(i < 3);
    stati->addWidget(Stato[i], i / 3, i % 3);
  }
  // The pickers start unticked, so Value() is null and no date bound is applied until the user
  // ticks one.
  for (DTPicker *d : {Data_Ini, Data_Fine}) {
    d->setCheckBox(true);
    d->setChecked(false);
  }
  connect(Search, &QPushButton::clicked, this, &Attivita_Stampa::Search_Click);
}

void Attivita_Stampa::loadStep() {
  Cliente->setTabella(QStringLiteral("Clienti"));
  Assegnata_A->setTabella(QStringLiteral("Employee"));
  Creata_Da->setTabella(QStringLiteral("Employee"));
  for (help *filtro : {Cliente, Assegnata_A, Creata_Da}) filtro->setModo(1);
}

// An unticked date picker gives an empty literal, which means no bound; the help filters give 0
// when nothing is chosen.
void Attivita_Stampa::Search_Click() {
  QStringList stati;
  for (QCheckBox *box : Stato)
    if (box->isChecked()) stati << DAL::SqlString(box->text());
  dteAttivita &dte = dteAttivita::instance();
  const auto literal = [](const DTPicker *d) {
    const QVariant v = d->Value();
    return v.isNull() ? QString() : DAL::SqlDate(v.toDateTime().date());
  };
  dte.Data_Ini = literal(Data_Ini);
  dte.Data_Fine = literal(Data_Fine);
  dte.Cliente = Cliente->GetValue();
  dte.Assegnata_A = Assegnata_A->GetValue();
  dte.Creata_Da = Creata_Da->GetValue();
  dte.Verificata = Verificata->isChecked();
  dte.Stato = stati.join(QLatin1Char(','));
  dte.ApplyFilter();

  // The report is a local object. On a query error the method returns before anything is shown, so
  // an earlier preview stays open.
  dtrAttivita report;
  try {
    report.init(dte);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  report.showReplacing(preview_);
}
