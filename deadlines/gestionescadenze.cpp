/*
 * Edits single deadlines on top of ElencoScadenze, with the date filter as a lower bound.
 * listQuery joins the type, client and employees through daScadenze. CheckField and checkRequired
 * hold back a save missing client, type or description. EditRow and SaveRow each read the stored
 * row again through rowQuery and refuse to go on once VERIFICATA_DA holds a value, so a deadline
 * verified elsewhere after it was listed stays blocked.
 */
#include "gestionescadenze.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/dal.h"
#include "statoscadenza.h"
#include "ui/msgbox.h"

namespace {

const QString kBloccoTesto = QStringLiteral("Scadenza verificata,modifica impossibile");
const QString kBloccoTitolo = QStringLiteral("Blocco Scadenza");

}  // namespace

Gestione_Scadenze::Gestione_Scadenze()
    : ElencoScadenze(QStringLiteral("Gestione_Scadenze"), QStringLiteral("Gestione Scadenze"),
                     QStringLiteral("Data da:"), Limite::Da) {
  // Column order of the statements: DESCRIZIONE, RESPONSABILE, TIPO, CLIENTE, DATA.
  setDetailColumns(2);
  // The five fields map onto the columns the base editor reads and writes.
  detail({
      {Descrizione, "Descrizione", "Descrizione:"},
      {Responsabile, "Responsabile", "Responsabile:"},
      {Tipo, "Tipo", "Tipo Scadenza:"},
      {Cliente, "Cliente", "Cliente:"},
      {Data, "Data", "Data Scadenza:"},
  });
  setFocusField(Descrizione);
}

void Gestione_Scadenze::loadStep() {
  // The lookups need their tables before the base load fills them.
  Tipo->setTabella(QStringLiteral("Tipi_Scadenze"));
  Cliente->setTabella(QStringLiteral("Clienti"));
  Responsabile->setTabella(QStringLiteral("Employee"));
  ElencoScadenze::loadStep();
}

QString Gestione_Scadenze::listQuery() const {
  return QStringLiteral(
      "SELECT S.Scadenze_Id, S.Data,TS.DESCRIZIONE AS [DESCRIZIONE], "
      " C.RAGIONE_SOCIALE as [CLIENTE], S.Eseguita_Il,"
      " E.COGNOME AS [ESEGUITA DA], S.Verificata_Il, "
      "V.COGNOME AS [VERIFICATA DA], "
      "R.COGNOME AS [RESPONSABILE]") +
         daScadenze();
}

bool Gestione_Scadenze::CheckField() {
  // An id of 0 means nothing was picked in that lookup.
  return Cliente->GetValue() != 0 && Tipo->GetValue() != 0 && !isEmpty(Descrizione);
}

bool Gestione_Scadenze::checkRequired() {
  if (CheckField()) return true;
  refuse(QStringLiteral("I Campi \"Cliente,Tipo Scadenza, Data Scadenza e descrizione\" sono obbligatori"),
         QStringLiteral("Campi Obbligatori"), nullptr);
  // The toolbar stays in editing state so the operator can complete the fields and save again.
  editingToolbar();
  return false;
}

bool Gestione_Scadenze::verificata(qint32 id) {
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(rowQuery(id));
    // A row no longer stored counts as not verified; a read error counts as verified, so SaveRow
    // then refuses.
    return !rs.Eof() && !rs.Fields(QStringLiteral("VERIFICATA_DA")).isNull();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return true;
  }
}

bool Gestione_Scadenze::EditRow() {
  if (id_ == 0) return false;  // no deadline shown yet
  DAL::Recordset rs;
  try {
    rs = DAL::OpenRecordset(rowQuery(id_));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  if (rs.Eof()) return false;  // deleted meanwhile
  if (!rs.Fields(QStringLiteral("VERIFICATA_DA")).isNull()) {
    // A refusal, not a failure: the toolbar leaves "Salva" on, and SaveRow refuses again.
    Ui::MsgBox(kBloccoTesto, Ui::Buttons::Ok, kBloccoTitolo, Ui::Icon::Critical);
    return true;
  }
  Dettaglio->show();
  DAL::SetFormEditMode(this, 1);
  // The row read here fills the form, so the editor shows the stored values rather than those of
  // the list.
  DAL::RecordToForm(this, rs);
  editingToolbar();  // showing the row put the toolbar in browse state
  Descrizione->setFocus();
  Descrizione->selectAll();
  return true;
}

void Gestione_Scadenze::SaveRow() {
  // id_ 0 is a new deadline, which has no stored verification to check.
  if (id_ != 0 && verificata(id_)) {
    refuse(kBloccoTesto, kBloccoTitolo, nullptr);
    return;
  }
  // The base save runs only for rows that are not verified.
  RegistryEditor::SaveRow();
}
