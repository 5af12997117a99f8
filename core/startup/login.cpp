/*
 * The login window prepares the run and lets an operator in. Its load step resets the shared
 * dictionaries and the configuration, then fills the operator list from rows that may have been
 * read ahead. Accedi looks up the chosen operator's access row, checks the typed password against
 * the stored hash and copies the operator's fields into OperatoreCorrente. For non-supervisors it
 * also hides the menu entries that are switched off. An expired password, or one set by the admin,
 * forces a change before the frame loads anything; otherwise the frame is shown. A file-scope
 * pointer tracks the last login window constructed, for existing().
 */
#include "login.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/password.h"
#include "forms/formbuilder.h"
#include "startup/cambiopasswordobbligato.h"
#include "startup/startup.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/windowregistry.h"

namespace {
// The pointer is a function-local static, so it exists on first use. QPointer becomes null when
// the window is destroyed, so existing() never hands out a dangling pointer.
QPointer<Login> &theLogin() {
  static QPointer<Login> l;
  return l;
}
}  // namespace

Login::Login(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Login"));
  setWindowTitle(QStringLiteral("Orvix Calvasto"));

  using Forms::Caption;
  using Forms::Label;
  Forms::Grid(this)
      .addRow({logo_, "MainLogo"})
      .addRow({title_, "Label1"})
      .add({
          {operatore_, "Operatore", Label("Operatore:", "Label2")},
          {password_, "Password", Label("Password:", "Label3")},
      })
      .addRow(Forms::buttonRow(
          this, {{accedi_, "Command1", Caption("Accedi")}, {esci_, "Command2", Caption("Esci")}}));
  logo_->setAlignment(Qt::AlignCenter);
  QFont f = title_->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.4);
  title_->setFont(f);
  title_->setAlignment(Qt::AlignCenter);
  operatore_->setMinimumWidth(220);
  password_->setEchoMode(QLineEdit::Password);
  password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  accedi_->setDefault(true);
  esci_->setAutoDefault(false);

  // The window starts with no logo: a null pixmap hides the label until a picture is set.
  setLogo(QPixmap());
  connect(accedi_, &QPushButton::clicked, this, &Login::Accedi);
  connect(esci_, &QPushButton::clicked, this, &Login::Esci);
  // Each new Login replaces the previous one as the window existing() returns.
  theLogin() = this;
}

Login::~Login() = default;

Login *Login::existing() { return theLogin(); }

void Login::setLogo(const QPixmap &picture) {
  logo_->setPixmap(picture);
  logo_->setVisible(!picture.isNull());
}

bool Login::Load() {
  // Rows read ahead are good for this step only: whatever it leaves would be stale later.
  struct ForgetReadAhead {
    // The destructor runs on every way out of Load, including the early false returns and the
    // caught exception.
    ~ForgetReadAhead() { Startup::forgetReadAhead(); }
  } forget;
  // When the configuration fails to load, its reason has already been shown, and the operator list
  // is not read.
  if (!InizializzaDizionari()) return false;
  title_->setText(QStringLiteral("Orvix Calvasto ") + VersioneDB);
  try {
    caricaOperatori();
  } catch (const DAL::DbError &e) {
    Ui::MsgBox(QStringLiteral("Impossibile leggere l'elenco degli operatori:\n") + e.description,
               Ui::Buttons::Ok, Ui::applicationTitle(), Ui::Icon::Critical);
    return false;
  }
  password_->clear();
  return true;
}

void Login::caricaOperatori() {
  operatore_->clear();
  // Takes the operator rows read ahead at start-up if there are any, else reads them now. A read
  // failure throws DbError, which Load catches.
  DAL::Recordset rs = Startup::loginRead(Startup::LoginRead::Operatori);
  while (!rs.Eof()) {
    // Each item shows the surname (column 0) and carries EMPLOYEE_ID (column 1) as its data, which
    // Accedi reads back.
    operatore_->addItem(DAL::NullToStr(rs.Fields(0), DAL::vbString), rs.Fields(1).toInt());
    rs.MoveNext();
  }
  // No operator is preselected, so Accedi refuses until one is picked.
  operatore_->setCurrentIndex(-1);
}

void Login::Accedi() {
  if (operatore_->currentIndex() < 0) {
    Ui::MsgBox(QStringLiteral("Selezionare L'operatore"), Ui::Buttons::Ok,
               QStringLiteral("Operatore Mancante"), Ui::Icon::Exclamation);
    return;
  }
  // The id is the integer stored as item data, not typed text.
  const int id = operatore_->currentData().toInt();
  DAL::Recordset rs;
  try {
    rs = DAL::OpenRecordset(
        QStringLiteral("SELECT E.*,A.PASS,A.DATA_SCADENZA,A.INSERITA_DA_ADMIN FROM ACCESSO A ") +
        QStringLiteral("INNER JOIN EMPLOYEE E ON A.EMPLOYEE_ID=E.EMPLOYEE_ID ") +
        QStringLiteral("WHERE A.EMPLOYEE_ID=") + QString::number(id) +
        // switched off since the list was filled: no longer an operator
        QStringLiteral(" AND E.STATO"));
  } catch (const DAL::DbError &e) {
    Ui::MsgBox(QStringLiteral("Errore nell'esecuzione della query : ") + e.description, Ui::Buttons::Ok,
               Ui::applicationTitle(), Ui::Icon::None);
    return;
  }
  // Only the hash of the password is stored: it is checked here, never compared as text. An
  // empty box never enters.
  const bool valid =
      !password_->text().isEmpty() && !rs.Eof() &&
      Password::verify(DAL::NullToStr(rs.Fields(QStringLiteral("PASS")), DAL::vbString), password_->text());
  if (!valid) {
    Ui::MsgBox(QStringLiteral("Password non valida"), Ui::Buttons::Ok, QStringLiteral("Password Errata"),
               Ui::Icon::Exclamation);
    password_->setFocus();
    password_->selectAll();
    return;
  }
  password_->clear();  // the typed password is not kept once checked

  Dictionary &op = OperatoreCorrente();
  op.setItem(QStringLiteral("Employee_Id"), rs.Fields(QStringLiteral("Employee_id")).toInt());
  op.setItem(QStringLiteral("Supervisore"), rs.Fields(QStringLiteral("Supervisore")).toBool());
  op.setItem(QStringLiteral("Costo_Orario"),
             DAL::NullToStr(rs.Fields(QStringLiteral("Costo_Orario")), DAL::vbDouble));
  op.setItem(QStringLiteral("Cognome"), DAL::NullToStr(rs.Fields(QStringLiteral("Cognome")), DAL::vbString));
  op.setItem(QStringLiteral("Nome"), DAL::NullToStr(rs.Fields(QStringLiteral("Nome")), DAL::vbString));
  op.setItem(QStringLiteral("Division_Id"),
             DAL::NullToStr(rs.Fields(QStringLiteral("Division_Id")), DAL::vbString));

  // Only non-supervisors have the menu entries switched off in CONF_APPLICATION hidden.
  if (!op.Item(QStringLiteral("Supervisore")).toBool()) NascondiVociDiMenu();

  const QVariant scadenza = rs.Fields(QStringLiteral("DATA_SCADENZA"));
  // A null DATA_SCADENZA never expires. Otherwise a date before today is expired: with today as
  // the 10th, a date of the 9th is expired while the 10th is still valid.
  const bool scaduta = !scadenza.isNull() && scadenza.toDate() < Clock::today();
  const bool daAdmin = rs.Fields(QStringLiteral("Inserita_Da_Admin")).toBool();
  // Either case forces a password change. The frame is loaded with ForzaAccesso set but is not
  // shown here.
  if (scaduta || daAdmin) {
    hide();
    Main *main = Main::instance();
    Main::ForzaAccesso = true;
    main->Load();  // sees the forced change and loads nothing
    mostraCambioPassword();
    return;
  }
  Main::instance()->show();
  hide();
}

void Login::mostraCambioPassword() {
  WindowRegistry &reg = WindowRegistry::instance();
  if (reg.isRegistered(QStringLiteral("Accesso"))) {
    // The forced change is no menu choice: the menu rights that may shut "Modifica Password"
    // must not leave the operator without any window.
    QWidget *w = reg.show(QStringLiteral("Accesso"));
    // When show() gives no window, load() creates one, which is then shown and brought to the
    // front. If neither gives a window, CambioPasswordObbligato is used instead.
    if (!w && (w = reg.load(QStringLiteral("Accesso")))) {
      w->show();
      w->raise();
      w->activateWindow();
    }
    if (w) return;
  }
  auto *w = new CambioPasswordObbligato;
  // Nothing else owns this window, so it is freed when it closes.
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
}

void Login::NascondiVociDiMenu() {
  DAL::Recordset rs;
  try {
    // Only rows holding "0" switch an entry off; rows with other texts (paths, numbers, the
    // version) are no rights and hide nothing.
    rs = DAL::OpenRecordset(QStringLiteral("SELECT * FROM CONF_APPLICATION WHERE VALORE='0'"));
  } catch (const DAL::DbError &) {
    // A failed read hides nothing.
    return;
  }
  Main *main = Main::instance();
  while (!rs.Eof()) {
    main->hideMenuControl(DAL::NullToStr(rs.Fields(QStringLiteral("Nome")), DAL::vbString));
    rs.MoveNext();
  }
}

void Login::Esci() { Startup::EndProgram(0); }

// QDialog::reject would hide the dialog; doing nothing keeps the login open.
void Login::reject() {}

void Login::closeEvent(QCloseEvent *event) {
  // Closing the login window before entering ends the program, as "Esci" does.
  if (isVisible()) Startup::EndProgram(0);
  event->accept();
}
