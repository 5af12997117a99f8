/*
 * Builds the supervisor's password window: a list of employees above a frame with two masked
 * boxes, plus the record-window steps that the list and the toolbar call. Detail and EditRow
 * remember the selected employee in employeeId_ and show the boxes, and SaveRow writes for that
 * id, so SaveRow has to follow one of them. SaveRow checks the supervisor right, that both boxes
 * are filled, that they match and the policy length, then hashes the text and writes ACCESSO
 * inside a transaction. A refused or failed save keeps the window editing and sets
 * Main::ErrOnSave; a successful one locks and hides the boxes and refreshes the list.
 */
#include "gestioneaccesso.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "admin/passwordpolicy.h"
#include "binders/binders.h"
#include "controls/clist.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/password.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace {}  // namespace

Gestione_Accesso::Gestione_Accesso() {
  setObjectName(QStringLiteral("Gestione_Accesso"));
  setWindowTitle(QStringLiteral("Gestione Accesso"));

  CList1 = new CList(this);
  CList1->setObjectName(QStringLiteral("CList1"));
  Frame1 = new QGroupBox(QStringLiteral("Dati Accesso:"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Dettaglio = new QWidget(Frame1);
  Dettaglio->setObjectName(QStringLiteral("Dettaglio"));
  // Named "Pass", the same key under which SaveRow stores the hash.
  Pass = Admin::passwordBox(Dettaglio, "Pass");
  Conferma_Password = Admin::passwordBox(Dettaglio, "Conferma_Password");

  auto *form = new QFormLayout(Dettaglio);
  auto *labelPass = new QLabel(QStringLiteral("Password:"), Dettaglio);
  labelPass->setObjectName(QStringLiteral("Label1"));
  labelPass->setBuddy(Pass);
  auto *labelConferma = new QLabel(QStringLiteral("Conferma Password:"), Dettaglio);
  labelConferma->setObjectName(QStringLiteral("Label2"));
  labelConferma->setBuddy(Conferma_Password);
  form->addRow(labelPass, Pass);
  form->addRow(labelConferma, Conferma_Password);
  auto *frameLayout = new QVBoxLayout(Frame1);
  frameLayout->addWidget(Dettaglio);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(CList1, 1);
  layout->addWidget(Frame1);
  resize(640, 420);
}

void Gestione_Accesso::loadStep() {
  // Reset on each load, so a SaveRow before any Detail or EditRow is refused by its employeeId_ ==
  // 0 test.
  employeeId_ = 0;
  Dettaglio->hide();
  try {
    // Every employee, active or not.
    CList1->setQuery(
        DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Nome,Cognome,Telefono,Cellulare,Email")),
                      DAL::sqlSelect, QStringLiteral("EMPLOYEE")));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Gestione_Accesso::Detail() {
  SetToolbarButtons(true, true, true, true, true);
  // Recorded here too, so a later save targets the row last shown.
  employeeId_ = CList1->RecordID();
  Dettaglio->show();
  DAL::SetFormEditMode(this, 0);  // empty and locked: a stored password is never shown
}

bool Gestione_Accesso::EditRow() {
  const qint32 id = CList1->RecordID();
  // A RecordID of 0 means no employee is selected, so the window does not enter editing.
  if (id == 0) return false;
  employeeId_ = id;
  Dettaglio->show();
  DAL::SetFormEditMode(this, 1);
  Pass->setFocus();
  return true;
}

void Gestione_Accesso::CancelEditRow() {
  DAL::SetFormEditMode(this, 0);  // drops what was typed
  Dettaglio->hide();
}

void Gestione_Accesso::stayEditing() {
  // Keeps the typed text and the edit mode, sets the toolbar with its third and fourth buttons
  // off, and reports the save as failed through Main::ErrOnSave.
  SetToolbarButtons(true, true, false, false, true);
  Main::ErrOnSave = true;
}

void Gestione_Accesso::SaveRow() {
  // The supervisor test comes first, so a non-supervisor sees only its box and no field is judged;
  // this refusal sets the flag but leaves the toolbar as it is.
  if (!Admin::richiediSupervisore() || employeeId_ == 0) {
    Main::ErrOnSave = true;
    return;
  }
  if (Pass->text().isEmpty() || Conferma_Password->text().isEmpty()) {
    Ui::MsgBox(QStringLiteral("Compilare tutti i campi"), Ui::Buttons::Ok,
               QStringLiteral("Errore campi obbligatori"), Ui::Icon::Critical);
    Main::ErrOnSave = true;
    return;
  }
  if (Pass->text() != Conferma_Password->text()) {
    Ui::MsgBox(QStringLiteral("La password inserita nel campo \"Conferma Password\" non è corretta"),
               Ui::Buttons::Ok, QStringLiteral("Campo \"Conferma Password\" Errato"), Ui::Icon::Critical);
    Conferma_Password->setFocus();
    return stayEditing();
  }
  // For example, with a configured minimum of 8, "abc" is refused and the box says "almeno di 8
  // caratteri". With a minimum of 0, a text of blanks only is refused and the box says 1.
  if (PasswordPolicy::troppoCorta(Pass->text())) {
    Ui::MsgBox(QStringLiteral("La password inserita deve essere almeno di ") +
                   QString::number(PasswordPolicy::lunghezzaRichiesta()) + QStringLiteral(" caratteri"),
               Ui::Buttons::Ok, QStringLiteral("Lunghezza Password errata"), Ui::Icon::Critical);
    Pass->setFocus();
    return stayEditing();
  }

  // Only the hash is stored; the typed text goes nowhere else.
  DAL::FieldSet fields;
  try {
    fields.setItem(QStringLiteral("Pass"), DAL::SqlString(::Password::hash(Pass->text())));
  } catch (const std::exception &e) {
    Ui::MsgBox(QStringLiteral("Impossibile cifrare la password: ") + QString::fromLocal8Bit(e.what()),
               Ui::Buttons::Ok, Ui::applicationTitle(), Ui::Icon::Critical);
    return stayEditing();
  }
  const QDate today = Clock::today();
  // Counted from today by the configured validity: with 30, today plus 30 days; with 0, today
  // itself.
  fields.setItem(QStringLiteral("Data_Scadenza"), DAL::SqlDate(PasswordPolicy::scadenza(today)));
  fields.setItem(QStringLiteral("Data_Creazione"), DAL::SqlDate(today));
  // The unquoted literal 1 marks the password as set by the administrator.
  fields.setItem(QStringLiteral("Inserita_Da_Admin"), QStringLiteral("1"));

  const QString id = QString::number(employeeId_);
  // Looked for and written with the other desks' writes held off: an employee deleted meanwhile
  // gets no password row, and two administrators do not both insert one.
  bool scritto = false;
  try {
    DAL::Transaction tx;
    const bool exists = !DAL::OpenRecordset(QStringLiteral("SELECT * FROM ACCESSO WHERE EMPLOYEE_ID=") + id).Eof();
    // Either statement touches a row only while the employee is still there.
    const QString presente = QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE EMPLOYEE_ID=") + id;
    QString sql;
    if (exists) {
      sql = DAL::BuildSQL(fields, DAL::sqlUpdate, QStringLiteral("ACCESSO")) +
            QStringLiteral(" WHERE EMPLOYEE_ID IN (") + presente + QLatin1Char(')');
    } else {
      // Added only for the insert, because an update leaves the row's employee id as it is.
      fields.setItem(QStringLiteral("Employee_Id"), id);
      sql = QStringLiteral("INSERT INTO ACCESSO (") + fields.Keys().join(QLatin1Char(',')) +
            QStringLiteral(") SELECT ") + fields.Items().join(QLatin1Char(',')) +
            QStringLiteral(" FROM EMPLOYEE WHERE EMPLOYEE_ID=") + id;
    }
    // A failure's box, or the one of a record gone, is shown once the transaction has ended.
    if (DAL::ExecuteOnRecord(sql)) {
      // Committed only when ExecuteOnRecord reports success; otherwise tx ends uncommitted.
      tx.commit();
      scritto = true;
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // Both a false return and a caught DbError leave scritto false, so the typed text stays in the
  // boxes.
  if (!scritto) return stayEditing();

  // Cleared here because earlier refused attempts in the same edit may have set it.
  Main::ErrOnSave = false;
  DAL::SetFormEditMode(this, 0);
  Dettaglio->hide();
  try {
    // A refresh failure only shows its box, since the password is already committed.
    CList1->Refresh();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}
