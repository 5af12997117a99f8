/*
 * Keeps the CONSEGNE register of documents handed over to clients and prints a signed receipt for
 * one hand-over. The list comes from listQuery, with the hand-over joined to its deliverer in
 * EMPLOYEE and its client in CLIENTI, and Cerca narrows it with AND conditions. Detail, NewRow,
 * EditRow, SaveRow and CancelEditRow drive the shared detail panel and decide which of the two
 * extra buttons is visible. id_ holds the hand-over shown or being edited, and StampaRicevuta and
 * SalvaEStampa read it. Before an edit and before a save, consegnatoDaAltri reads the row again,
 * so a row handed over by another operator is refused.
 */
#include "consegnadocumenti.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"

namespace {

// Reads the current operator's Employee_Id anew on each call. consegnatoDaAltri compares it with
// CONSEGNATO_DA, and SaveRow writes it into Consegnato_Da.
qint32 operatore() { return OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt(); }

}  // namespace

// ---- Receipt --------------------------------------------------------------------------------

void dteConsegna::FixDetail(int id) {
  // SELECT * over the join returns the client's columns, such as RAGIONE_SOCIALE, beside the
  // hand-over's own columns. Because the join is an outer join, a hand-over with no client still
  // gives its row, with null client columns. For example, id 42 ends the query with WHERE
  // CONSEGNE_ID=42.
  setCommandText(QStringLiteral("SELECT * FROM CONSEGNE ") +
                 QStringLiteral("LEFT OUTER JOIN CLIENTI C ON CONSEGNE.CLIENTI_ID=C.CLIENTI_ID ") +
                 QStringLiteral("WHERE CONSEGNE_ID=") + QString::number(id));
}

Stampa_Ricevuta::Stampa_Ricevuta() : Report::BandedReport(QStringLiteral("Stampa Ricevuta")) {
  Report::addLetterheadBand(*this, 1305, 9071, 1245, 113);
  // Each field below names a column of the dteConsegna query, so renaming a column in that query
  // breaks the matching field here.
  auto &det = detail(QStringLiteral("Section1"), 4649);
  det.line(113, 113, 9071);
  det.label(113, 453, 2040, QStringLiteral("Si consegna in data"));
  det.field(QStringLiteral("DATA_RITIRO"), 2154, 453, 1125);
  det.label(3515, 453, 1485, QStringLiteral("il documento:"));
  // The hand-over's own title: the client's row has a TITOLO too.
  det.field(QStringLiteral("CONSEGNE.TITOLO"), 113, 1020, 8391);
  det.label(113, 2041, 1575, QStringLiteral("Note:"));
  det.field(QStringLiteral("NOTE_ESTESE"), 113, 2381, 8490, 1245);
  det.label(5556, 3968, 1695, QStringLiteral("Firma:"));
  // The client's company name is printed just above the signature line.
  det.field(QStringLiteral("RAGIONE_SOCIALE"), 5556, 4195, 2160);
  det.line(5556, 4649, 3975);
  reportFooter(QStringLiteral("Section5"), 780);
}

// ---- ConsegnaDocumenti ----------------------------------------------------------------------

ConsegnaDocumenti::ConsegnaDocumenti()
    : RegistryEditor(QStringLiteral("ConsegnaDocumenti"), QStringLiteral("Consegna Documenti"),
                     QStringLiteral("CONSEGNE"), QStringLiteral("CONSEGNE_ID")) {
  setPreferredSize({760, 620});

  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Consegna Documenti")});
  Forms::Grid(SearchBox, 3)
      .add({
          {srCheckTipo, "srCheckTipo", Forms::Caption("Tipo:")},
          {srTipo, "srTipo"},
          {Data_consegna, "Data_consegna", "Data Con. Da:"},
          {Ragione_Soc, "Ragione_Soc", "Ragione Soc.:"},
          {srConsegnato, "srConsegnato", "Consegnato:"},
          {Search, "Search", Forms::Caption("Cerca")},
      });
  // The start-date condition stays off until its tick box is ticked, because Cerca reads isChecked
  // and not the date alone.
  Data_consegna->setCheckBox(true);
  Data_consegna->setChecked(false);
  // Index 0 puts the search box above everything else in the window's vertical layout.
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, SearchBox);
  connect(Ragione_Soc, &QLineEdit::returnPressed, this, &ConsegnaDocumenti::Cerca);
  connect(Search, &QPushButton::clicked, this, &ConsegnaDocumenti::Cerca);

  static_cast<QVBoxLayout *>(MainContainer->layout())
      ->insertLayout(0, Forms::buttonRow(MainContainer,
                                         {{btnRicevuta, "btnRicevuta", Forms::Caption("Stampa Ricevuta")},
                                          {btnSavePrint, "btnSavePrint", Forms::Caption("Salva e Stampa")}}));
  // Both buttons stay hidden until Detail, NewRow or EditRow decides which of them applies.
  btnRicevuta->hide();
  btnSavePrint->hide();
  connect(btnRicevuta, &QPushButton::clicked, this, &ConsegnaDocumenti::StampaRicevuta);
  connectSave(btnSavePrint, this, [this] { SalvaEStampa(); });

  MainContainer->setTitle(QStringLiteral("Dettaglio / modifica"));
  setDetailColumns(2);
  detail({
      {Titolo, "Titolo", "Titolo:"},
      {Tipo, "Tipo", "Tipo:"},
      {Clienti_Id, "Clienti_Id", "Cliente:"},
      {Consegnato, "Consegnato", "Consegnato:"},
      {Data_Ritiro, "Data_Ritiro", "Data Consegna:"},
      Forms::br,
  });
  Forms::Grid(Dettaglio, 1).add({{Note_Estese, "Note_Estese", "Note:"}});
  Forms::make(Dettaglio, {Consegnato_Da, "Consegnato_Da"});
  // Consegnato_Da is never shown or typed into. SaveRow sets its text to the operator's id, or to
  // empty text, before the fields are collected.
  Consegnato_Da->setProperty("tag", QStringLiteral("integer"));
  Consegnato_Da->hide();
  Data_Ritiro->setCheckBox(true);
  setFocusField(Titolo);

  // Every reload of the list leaves no row in the detail.
  hideDetailOnLoad();
}

ConsegnaDocumenti::~ConsegnaDocumenti() = default;

// Both joins are LEFT joins, so a hand-over with no deliverer or no client is still listed, with
// empty columns. Data_Ritiro is listed under the heading "Consegnato il".
QString ConsegnaDocumenti::listQuery() const {
  return QStringLiteral("SELECT C.CONSEGNE_ID, C.TITOLO, C.TIPO,") +
         QStringLiteral("Data_Ritiro as [Consegnato il]") +
         QStringLiteral(",E.COGNOME as [CONSEGNATO DA], CL.RAGIONE_SOCIALE AS [CLIENTE]") +
         QStringLiteral(", C.CONSEGNATO ") +
         QStringLiteral("FROM (CONSEGNE AS C LEFT JOIN EMPLOYEE AS E ON ") +
         QStringLiteral("C.CONSEGNATO_DA = E.EMPLOYEE_ID) ") +
         QStringLiteral("LEFT JOIN CLIENTI AS CL ON C.CLIENTI_ID = CL.CLIENTI_ID");
}

void ConsegnaDocumenti::loadStep() {
  // Resetting id_ keeps the receipt and the edit from acting on a row left over from an earlier
  // load.
  id_ = 0;
  Dettaglio->hide();
  // Only the value lists and the list query are inside the try block. A database error is shown to
  // the user, and the window still loads.
  Clienti_Id->setTabella(QStringLiteral("CLienti"));
  try {
    Tipo->setElenco(QStringLiteral("Encyclopedia_TIpo"));
    srTipo->setElenco(QStringLiteral("encyclopedia_Tipo"));
    CList1->setBaseQuery(listQuery());
    // The first load uses only the ordering clause, so every hand-over is listed with the newest
    // DATA_RITIRO first.
    CList1->Filter(QStringLiteral("order by data_ritiro desc"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void ConsegnaDocumenti::activateStep() { ShowChildForm(this, true); }

// Each condition is added only when its control is set, and with none set the filter is empty. For
// example, with Tipo ticked and Consegnato ticked, the filter becomes " AND TIPO=<quoted type> AND
// CONSEGNATO=-1".
void ConsegnaDocumenti::Cerca() {
  QString filter;
  if (srCheckTipo->isChecked()) filter += QStringLiteral(" AND TIPO=") + DAL::SqlString(srTipo->GetValue());
  if (Data_consegna->isChecked())
    filter += QStringLiteral(" AND DATA_RITIRO>=") + DAL::SqlDate(Data_consegna->date());
  // The client is matched by a substring of the company name, through a subquery on CLIENTI, with
  // the typed text escaped first.
  if (!Ragione_Soc->text().isEmpty())
    filter += QStringLiteral(" AND C.CLIENTI_ID ") + QStringLiteral("IN(SELECT CLIENTI_ID FROM CLIENTI ") +
              QStringLiteral("WHERE RAGIONE_SOCIALE LIKE '%") + DAL::SqlEscape(Ragione_Soc->text()) +
              QStringLiteral("%')");
  // Only rows whose CONSEGNATO equals -1 are kept. With the box unticked, delivered rows and
  // pending rows are listed alike.
  if (srConsegnato->isChecked()) filter += QStringLiteral(" AND CONSEGNATO=-1");
  try {
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void ConsegnaDocumenti::Detail() { Detail(0); }

void ConsegnaDocumenti::Detail(int id) {
  // An id of 0 means the row selected in the list.
  id_ = id != 0 ? id : CList1->RecordID();
  DAL::SetFormEditMode(this, 0);
  showRow(rowQuery(id_));
  Dettaglio->show();
  // A stored row can print its receipt. "Salva e Stampa" is hidden because nothing is being
  // entered.
  btnRicevuta->show();
  btnSavePrint->hide();
}

void ConsegnaDocumenti::NewRow() {
  RegistryEditor::NewRow();
  // A new hand-over starts dated today. It has no id yet, so it cannot print a receipt until it is
  // saved.
  Data_Ritiro->setValue(Clock::today());
  btnRicevuta->hide();
  btnSavePrint->show();
}

// Returns true only when the stored row is marked delivered and has a non-null CONSEGNATO_DA that
// differs from the operator. For example, delivered with CONSEGNATO_DA=7 and operator 3 gives
// true; a null CONSEGNATO_DA or a missing row gives false.
bool ConsegnaDocumenti::consegnatoDaAltri(qint32 id) {
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT CONSEGNATO,CONSEGNATO_DA FROM CONSEGNE WHERE CONSEGNE_ID=") +
        QString::number(id));
    if (rs.Eof()) return false;
    const QVariant da = rs.Fields(1);
    return rs.Fields(0).toBool() && !da.isNull() && da.toInt() != operatore();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    // Callers treat true as a refusal, so a failed read blocks the change instead of allowing it.
    return true;  // unknown: nothing is changed
  }
}

void ConsegnaDocumenti::refuseAltroUtente() {
  Ui::MsgBox(QStringLiteral("Documento consegnato da altro utente,modifica impossibile"), Ui::Buttons::Ok,
             QStringLiteral("Modifica impossibile"), Ui::Icon::Critical);
}

bool ConsegnaDocumenti::EditRow() {
  // The list selection takes precedence over id_. id_ is used only when nothing is selected, and 0
  // from both means there is nothing to edit.
  const qint32 id = CList1->RecordID() != 0 ? CList1->RecordID() : id_;
  if (id == 0) return false;
  if (consegnatoDaAltri(id)) {
    refuseAltroUtente();  // the detail stays as it is
    // A refused row still returns true, and leaves both id_ and the edit mode unchanged.
    return true;
  }
  id_ = id;
  DAL::SetFormEditMode(this, 1);
  // When the row cannot be shown, the form goes back to read-only so that it is not left in edit
  // mode without data.
  if (!showRow(rowQuery(id_))) {
    DAL::SetFormEditMode(this, 0);
    return false;
  }
  editingToolbar();
  Dettaglio->show();
  btnSavePrint->show();
  return true;
}

bool ConsegnaDocumenti::checkRequired() {
  // A client counts as chosen only when the picker's value is non-zero.
  if (!isEmpty(Titolo) && Clienti_Id->GetValue() != 0) return true;
  refuse(QStringLiteral("I campi Titolo e Cliente sono obbligatori"), QStringLiteral("Campi Obbligatori"),
         isEmpty(Titolo) ? static_cast<QWidget *>(Titolo) : Clienti_Id);
  // The editing toolbar is restored after the refusal, so the user can correct the fields and save
  // again.
  editingToolbar();
  return false;
}

void ConsegnaDocumenti::SaveRow() {
  // The register's rule holds whatever the toolbar allowed after a refused "Modifica".
  if (id_ != 0 && consegnatoDaAltri(id_)) {
    refuseAltroUtente();
    Main::ErrOnSave = true;
    return;
  }
  // The deliverer is set before the checks. A ticked box makes the saver the deliverer; an
  // unticked box clears the deliverer.
  Consegnato_Da->setText(Consegnato->isChecked() ? QString::number(operatore()) : QString());
  if (!checkRequired()) return;
  const auto fields = collectFields();
  if (!fields) return;
  if (!writeRow(*fields)) return;  // stays editable as typed
  // Saved: nothing is left to save, and a receipt only for a hand-over shown again below.
  btnSavePrint->hide();
  btnRicevuta->hide();
  finishSave();  // shown read-only with its receipt, when the search still lists it
  Main::ErrOnSave = false;
}

void ConsegnaDocumenti::CancelEditRow() {
  hideDetail();
  // Only the save button needs hiding here; the receipt button keeps the state that Detail or
  // NewRow gave it.
  btnSavePrint->hide();
}

void ConsegnaDocumenti::ricevuta(qint32 id) {
  try {
    // The command is pointed at the new id on every call, while the report object is built only
    // once and gets its letterhead only once.
    dte_.FixDetail(id);
    if (!report_) {
      report_ = std::make_unique<Stampa_Ricevuta>();
      Report::SetIntestazioneReport(*report_);
    }
    report_->setData(dte_.open());
    // The report opens modeless, so the register stays usable while the receipt is shown.
    report_->show(Report::ShowMode::Modeless);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  } catch (const Report::ReportError &e) {
    Ui::MsgBox(QString::fromUtf8(e.what()), Ui::Buttons::Ok, QStringLiteral("Stampa Ricevuta"),
               Ui::Icon::Critical);
  }
}

// Prints the receipt for the row shown, which Detail stored in id_.
void ConsegnaDocumenti::StampaRicevuta() { ricevuta(id_); }

void ConsegnaDocumenti::SalvaEStampa() {
  SaveRow();
  // SaveRow signals a refusal or a failed write through Main::ErrOnSave.
  if (Main::ErrOnSave) return;
  // id_ is copied first because Detail assigns id_. The copy keeps the id that SaveRow left, so
  // the list selection does not replace it.
  const qint32 id = id_;
  Detail(id);
  ricevuta(id);
}
