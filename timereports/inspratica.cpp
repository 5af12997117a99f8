#include "inspratica.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

insPratica::insPratica() {
  setObjectName(QStringLiteral("insPratica"));
  setWindowTitle(QStringLiteral("Inserimento Pratica"));

  Forms::make(this, {Dettaglio, "Dettaglio", Forms::Caption("Inserimento/Modifica Pratica")});
  // In the columns' order: the statements list them as the controls come.
  Forms::Grid(Dettaglio, 1)
      .add({
          {Nome, "Nome", "Nome:"},
          {Clienti_Id, "Clienti_Id", "Cliente:"},
          {Data_Apertura, "Data_Apertura", "Data Apertura:"},
          {Data_Scadenza, "Data_Scadenza", "Data Scadenza:"},
          {Valore_Preventivato, "Valore_Preventivato", "Valore Prev.:", Forms::Decimal},
          {Responsabile, "Responsabile", "Responsabile:"},
          {Stato, "Stato", "Stato:"},
          {Descrizione_Estesa, "Descrizione_Estesa", "Descrizione Estesa:"},
      });
  // A case may have no due date: the picker can be left without one, so that editing such a
  // case does not give it one.
  Data_Scadenza->setCheckBox(true);
  (new QVBoxLayout(this))->addWidget(Dettaglio);
}

void insPratica::chiavi() {
  Clienti_Id->setTabella(QStringLiteral("Clienti"));
  Responsabile->setTabella(QStringLiteral("Employee"));
}

void insPratica::loadStep() {
  try {
    Stato->setElenco(QStringLiteral("Activity_Stato"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  chiavi();
  DAL::SetFormEditMode(this, 1);
  DAL::MarkUnchanged(this);  // loaded, not yet typed in
}

void insPratica::activateStep() {
  SetToolbarButtons(false, false, false, false, true);
  chiavi();
  if (isVisible()) raise();
}

void insPratica::unloadStep() { SetToolbarButtons(false, false, true, true, true); }

bool insPratica::NewPratica() {
  if (!mayReplaceRecord(false)) return false;
  Pratiche_Id = 0;
  // The other fields keep what they showed last.
  Data_Apertura->setValue(QDateTime(Clock::today(), QTime(0, 0)));
  Data_Scadenza->setValue(QDateTime(Clock::today(), QTime(0, 0)));
  try {
    Clienti_Id->SetValue(0, true);
  } catch (const DAL::DbError &) {
    // Emptying needs no row.
  }
  WindowRegistry::instance().show(objectName());
  DAL::MarkUnchanged(this);  // what the dialog starts from is no typing of the user's
  return true;
}

bool insPratica::EditPratica(int id) {
  if (!mayReplaceRecord(id != 0 && id == this->id())) return false;
  mostra(id);
  return true;
}

void insPratica::mostra(qint32 id) {
  Pratiche_Id = id;
  if (id == 0) return;
  try {
    // A case without client or manager shows none, not those of the case shown before.
    Clienti_Id->SetValue(0, true);
    Responsabile->SetValue(0, true);
    DAL::RecordToForm(this, DAL::OpenRecordset(QStringLiteral("SELECT * FROM PRATICHE WHERE PRATICHE_ID=") +
                                               QString::number(id)));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  DAL::MarkUnchanged(this);
  // Showing the record put the toolbar in browse state; the dialog is always being edited.
  SetToolbarButtons(false, false, false, false, true);
}

void insPratica::SaveRow() {
  if (Nome->text().isEmpty()) {
    Ui::MsgBox(QStringLiteral("Il campo nome è obbligatorio"), Ui::Buttons::Ok,
               QStringLiteral("Campo Obbligatorio"), Ui::Icon::Critical);
    Nome->setFocus();
    Main::ErrOnSave = true;
    return;
  }
  const auto fields = DAL::FormToDictionaryOrWarn(this);
  if (!fields) return;
  const QPointer<insPratica> self(this);
  const auto saved = DAL::WriteRecord(
      *fields, {this, QStringLiteral("PRATICHE"), QStringLiteral("PRATICHE_ID"), id(), [self, id = id()] {
                  if (self) self->mostra(id);
                }});
  if (!saved) return;  // the dialog stays open with what was typed
  Pratiche_Id = *saved;
  // The opener's tree too: a new case or a new title shows at once.
  if (ObjSorgente && !QMetaObject::invokeMethod(ObjSorgente, "Refresh_Data", Qt::DirectConnection, Q_ARG(bool, true)))
    Ui::CallByName(ObjSorgente, "Refresh_Data");
  DAL::MarkUnchanged(this);  // saved: nothing typed is left to ask about, hidden or not
  hide();
}

void insPratica::CancelEditRow() {
  DAL::MarkUnchanged(this);  // the typing let go
  hide();
}
