/*
 * Builds the window where the logged-in operator changes their own password, and carries out the
 * change. The constructor lays out three password boxes and a Save button. Save_Click runs from
 * the button and from Enter in any box. It checks the typed text in a fixed order, verifies the
 * old password against the hash stored in the operator's ACCESSO row, then writes the new hash
 * with fresh creation and expiry dates. While Main::ForzaAccesso is set, a successful save clears
 * it and shows the frame, while closing the window ends the program.
 */
#include "accesso.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/passwordpolicy.h"
#include "alerts/alerts.h"
#include "binders/binders.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/password.h"
#include "startup/startup.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// Each refusal in Save_Click goes through this single Ok-only critical box, and the window stays
// open so the user can correct the text.
void refuse(const QString &text, const QString &title) {
  Ui::MsgBox(text, Ui::Buttons::Ok, title, Ui::Icon::Critical);
}

}  // namespace

Accesso::Accesso() {
  setObjectName(QStringLiteral("Accesso"));
  setWindowTitle(QStringLiteral("Inserire Nuova Password"));

  Password_Old = Admin::passwordBox(this, "Password_Old");
  Password = Admin::passwordBox(this, "Password");
  Conferma_Password = Admin::passwordBox(this, "Conferma_Password");
  Save = new QPushButton(QStringLiteral("Salva"), this);
  Save->setObjectName(QStringLiteral("Save"));
  Save->setDefault(true);

  auto *grid = new QGridLayout;
  // The order of this table sets the grid row and the label names, so the rows become Label1,
  // Label2 and Label3 (row + 1).
  const std::pair<const char *, QLineEdit *> rows[] = {{"Password Vecchia:", Password_Old},
                                                       {"Password:", Password},
                                                       {"Conferma Password:", Conferma_Password}};
  int row = 0;
  for (const auto &[caption, box] : rows) {
    auto *label = new QLabel(QString::fromUtf8(caption), this);
    label->setObjectName(QStringLiteral("Label%1").arg(row + 1));
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    ++row;
    // Enter in any box runs the window's default button.
    connect(box, &QLineEdit::returnPressed, this, &Accesso::Save_Click);
  }
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Save);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  resize(360, 150);

  connect(Save, &QPushButton::clicked, this, &Accesso::Save_Click);
}

void Accesso::showEvent(QShowEvent *event) {
  Ui::Form::showEvent(event);
  // A spontaneous show comes from the window system, for example a restore, and keeps what was
  // typed. Only a show by the program empties the boxes and moves focus to the old password.
  if (event->spontaneous()) return;
  ShowChildForm(this, false);
  Password_Old->clear();
  Password->clear();
  Conferma_Password->clear();
  Password_Old->setFocus();
}

bool Accesso::Save_Click() {
  const QString vecchia = Password_Old->text();
  const QString nuova = Password->text();
  // Blank boxes are refused first, so the comparisons below never see an empty password.
  if (nuova.isEmpty() || vecchia.isEmpty() || Conferma_Password->text().isEmpty()) {
    refuse(QStringLiteral("Compilare tutti i campi"), QStringLiteral("Errore compilazione Campi"));
    return false;
  }
  // The confirmation must match exactly, letter case included. Focus goes to that box so only it
  // needs retyping.
  if (Conferma_Password->text() != nuova) {
    refuse(QStringLiteral("La password inserita nel campo \"Conferma Password\" non è corretta"),
           QStringLiteral("Campo \"Conferma Password\" Errato"));
    Conferma_Password->setFocus();
    return false;
  }
  // Equal as the program compares names, or equal as the login compares passwords.
  if (DAL::NormalizzaNome(vecchia) == DAL::NormalizzaNome(nuova) ||
      ::Password::normalized(vecchia) == ::Password::normalized(nuova)) {
    refuse(QStringLiteral("La nuova password non può essere uguale a quella vecchia"),
           QStringLiteral("Errore Nuova Password"));
    return false;
  }

  // If Employee_Id is not a number, no query runs and found stays false. The check below then
  // refuses it as a wrong old password.
  bool numero = false;
  const qint32 id = OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt(&numero);
  QString stored;
  bool found = false;
  if (numero) {
    try {
      DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("SELECT PASS FROM ACCESSO WHERE EMPLOYEE_ID=") +
                                             QString::number(id));
      // An operator with no row also leaves found false and gets the same refusal, with no
      // separate message.
      if (!rs.Eof()) {
        found = true;
        stored = DAL::NullToStr(rs.Fields(0), DAL::vbString);
      }
    } catch (const DAL::DbError &e) {
      // If the query fails, its box is shown and nothing is written.
      Ui::showQueryError(e);
      return false;
    }
  }
  // The old password is verified before the length rule. A wrong old password is therefore
  // reported even when the new one is also too short.
  if (!found || !::Password::verify(stored, vecchia)) {
    refuse(QStringLiteral("La password precedente non è stata inserita correttamente ,modifica impossibile"),
           QStringLiteral("Errore password \"Vecchia\""));
    return false;
  }

  if (PasswordPolicy::troppoCorta(nuova)) {
    refuse(QStringLiteral("la password deve essere almeno di ") +
               QString::number(PasswordPolicy::lunghezzaRichiesta()) + QStringLiteral(" caratteri"),
           QStringLiteral("Lunghezza password errata"));
    return false;
  }

  QString hash;
  try {
    // A hashing failure arrives as a std::exception. Its text is appended to the box and nothing
    // is written.
    hash = ::Password::hash(nuova);
  } catch (const std::exception &e) {
    refuse(QStringLiteral("Impossibile cifrare la password: ") + QString::fromLocal8Bit(e.what()),
           Ui::applicationTitle());
    return false;
  }
  // Today's date is both the creation date and the base that PasswordPolicy::scadenza turns into
  // the expiry. The write also sets INSERITA_DA_ADMIN to 0.
  const QDate today = Clock::today();
  // A write that failed (its box has been shown) keeps the window as it is: during a forced
  // change the operator stays out of the frame.
  // A password row deleted meanwhile (by an administrator) keeps no new password: its box says so.
  if (!DAL::ExecuteOnRecord(QStringLiteral("UPDATE ACCESSO SET PASS=") + DAL::SqlString(hash) +
                            QStringLiteral(",DATA_CREAZIONE=") + DAL::SqlDate(today) + QStringLiteral(",") +
                            QStringLiteral("DATA_SCADENZA=") + DAL::SqlDate(PasswordPolicy::scadenza(today)) +
                            QStringLiteral(",INSERITA_DA_ADMIN=0 WHERE EMPLOYEE_ID=") + QString::number(id)))
    return false;

  // The typed passwords are not kept once written.
  Password_Old->clear();
  Password->clear();
  Conferma_Password->clear();

  if (Main::ForzaAccesso) {
    // What the frame's load step skipped while the change was pending.
    Main::ForzaAccesso = false;
    Main::instance()->show();
    WindowRegistry::instance().show(QStringLiteral("VirtualDesktop"));
    CaricaPromemoria();
  }
  // The window hides rather than closes, so closeEvent does not run here. The boxes are emptied
  // again by the next show from the program.
  hide();
  return true;
}

void Accesso::closeEvent(QCloseEvent *event) {
  // Leaving a forced change without changing the password leaves the program.
  if (Main::ForzaAccesso) Startup::EndProgram(0);
  // Apart from a forced change, closing behaves as for any form.
  Ui::Form::closeEvent(event);
}
