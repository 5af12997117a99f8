/*
 * Edits the application settings kept as NOME/VALORE rows in CONF_APPLICATION. loadStep reads the
 * whole table into conf_ once. It then fills a checkable list of the frame's menu entries, three
 * option boxes and four text boxes through storedValue, which serves both GetValue and
 * CheckAbilitato. Command1 writes everything back inside one transaction and recomputes every
 * password expiry in ACCESSO from the saved validity. Command2 opens the address in a browser and
 * Command3 picks the shared documents folder.
 */
#include "conf_applicazione.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

#include "admin/passwordpolicy.h"
#include "admin/selezionedir.h"
#include "archive/archivio.h"
#include "binders/binders.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/seams.h"
#include "ui/toolbar.h"

namespace {

// The literal of a text box: NULL when blank, else the trimmed text quoted.
QString textLiteral(const QLineEdit *box) {
  // Spaces alone count as blank. For example, "  " gives NULL and " abc " gives the quoted literal
  // of "abc".
  const QString t = box->text().trimmed();
  return t.isEmpty() ? QStringLiteral("NULL") : DAL::SqlString(t);
}

// The literal of a number box (NULL when empty), or nothing after the box refusing its text.
std::optional<QString> numberLiteral(QLineEdit *box) {
  // A FieldError means the box's text is not a number. Its box is shown, and nullopt lets Command1
  // stop before writing anything.
  try {
    return Input::literal(box, PasswordPolicy::kNumero);
  } catch (const DAL::FieldError &e) {
    DAL::ShowFieldError(e);
    return std::nullopt;
  }
}

}  // namespace

Conf_Applicazione::Conf_Applicazione() {
  setObjectName(QStringLiteral("Conf_Applicazione"));
  setWindowTitle(QStringLiteral("Configurazione Applicazione"));
  using Forms::Caption;
  using Forms::Label;

  Forms::make(this, {Funzioni, "Funzioni", Label("Funzioni Operatore:", "Label1")});
  QGroupBox *opzioniRapportini, *opzioniAttivita, *altre;
  Forms::make(this, {opzioniRapportini, "Frame1", Caption("Opzioni Rapportini")});
  Forms::Grid(opzioniRapportini)
      .add({
          {Rapportini_Importo, "Rapportini_Importo", Caption("Visualizza \"Importo\"")},
          {Rapportini_Da_Fatturare, "Rapportini_Da_Fatturare", Caption("Visualizza \"Da Fatturare\"")},
      });
  Forms::make(this, {opzioniAttivita, "Frame2", Caption("Opzioni Attivita")});
  Forms::Grid(opzioniAttivita)
      .add({Attivita_Operatore, "Attivita_Operatore", Caption("Visualizza \"Operatore\"")});
  Forms::make(this, {altre, "Frame3", Caption("Altre Variabili")});
  // Two pairs a row: a box and its button.
  Forms::Grid(altre, 2).add({
      {Plumedo_Url, "Plumedo_Url", Label("Indirizzo Plumedo:", "Label2")},
      {Command2, "Command2", Caption("Test Url")},
      {Directory_Encyclopedia, "Directory_Encyclopedia",
       Label("Percorso Directory Documenti condivisa", "Label3")},
      {Command3, "Command3", Caption("Sfoglia...")},
      {Lunghezza_Password, "Lunghezza_Password", Label("Lunghezza Minima Password:", "Label4"),
       Forms::Tag{"INTEGER"}},
      Forms::br,
      {Scadenza_Password, "Scadenza_Password", Label("Scadenza password(Giorni):", "Label5"),
       Forms::Tag{"INTEGER"}},
  });
  Directory_Encyclopedia->setReadOnly(true);  // filled by "Sfoglia..." only
  // Only digits can be typed into the two number boxes.
  auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), this);
  // A single validator, owned by the window, serves both boxes. It accepts zero to six digits, so
  // an empty box stays possible and saves as NULL.
  Lunghezza_Password->setValidator(digits);
  Scadenza_Password->setValidator(digits);

  auto *left = new QVBoxLayout;
  left->addWidget(Forms::labelOf(Funzioni));
  left->addWidget(Funzioni, 1);
  auto *right = new QVBoxLayout;
  right->addWidget(opzioniRapportini);
  right->addWidget(opzioniAttivita);
  right->addWidget(altre);
  right->addStretch();
  right->addLayout(Forms::buttonRow(this, {{Command1, "Command1", Caption("Salva Impostazioni")}}));
  auto *layout = new QHBoxLayout(this);
  // With stretch factors 1 and 2, the menu list gets one third of the spare width.
  layout->addLayout(left, 1);
  layout->addLayout(right, 2);
  resize(820, 520);

  connect(Command1, &QPushButton::clicked, this, &Conf_Applicazione::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &Conf_Applicazione::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &Conf_Applicazione::Command3_Click);
}

void Conf_Applicazione::loadStep() {
  ShowChildForm(this, false);
  try {
    // If the query fails, its box is shown and loading goes on with conf_ as it stands.
    // storedValue returns empty for a recordset with no fields.
    conf_ = DAL::OpenRecordset(QStringLiteral("SELECT NOME,VALORE FROM CONF_APPLICATION "));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // The list and funzioni_ are rebuilt together, so row i of Funzioni always matches funzioni_[i].
  // Command1 relies on this to pair each check state with its menu name.
  funzioni_.clear();
  Funzioni->clear();
  // Every entry and top-level menu of the frame, visible or not; separators are skipped.
  Main *main = Main::instance();
  for (const QString &name : main->menuItemNames()) {
    const QAction *a = main->menuItem(name);
    if (!a || a->isSeparator() || main->caption(name) == QLatin1String("-")) continue;
    auto *item = new QListWidgetItem(main->caption(name), Funzioni);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(Qt::UserRole, name);
    // A menu entry with no row in the table starts checked.
    item->setCheckState(CheckAbilitato(name) ? Qt::Checked : Qt::Unchecked);
    funzioni_ << name;
  }
  // The option boxes are keyed by their object names, the same names Command1 writes back.
  for (QCheckBox *box : {Rapportini_Importo, Rapportini_Da_Fatturare, Attivita_Operatore})
    box->setChecked(AdjustCheck(CheckAbilitato(box->objectName())) == 1);
  Plumedo_Url->setText(GetValue(QStringLiteral("PlumedoAddress")));
  Directory_Encyclopedia->setText(GetValue(QStringLiteral("Directory_Encyclopedia")));
  Lunghezza_Password->setText(GetValue(QStringLiteral("Lunghezza_Password")));
  Scadenza_Password->setText(GetValue(QStringLiteral("Scadenza_Password")));
}

// The lookup filters conf_ on the key, then compares letter for letter, and returns the trimmed
// VALORE of the first exact match. For example, key "Rapportini_Importo" against a row
// "RAPPORTINI_IMPORTO" passes the filter but leaves found false. The filter is cleared so the next
// lookup sees every row.
QString Conf_Applicazione::storedValue(const QString &key, bool &found) {
  found = false;
  QString value;
  if (conf_.FieldCount() == 0) return value;
  conf_.setFilter(QStringLiteral("NOME=") + DAL::SqlString(key));
  // The filter ignores letter case; a menu name is matched letter for letter.
  for (; !conf_.Eof(); conf_.MoveNext()) {
    if (DAL::NullToStr(conf_.Fields(0), DAL::vbString) != key) continue;
    found = true;
    value = DAL::NullToStr(conf_.Fields(1), DAL::vbString).trimmed();
    break;
  }
  conf_.clearFilter();
  return value;
}

QString Conf_Applicazione::GetValue(const QString &key) {
  bool found;
  return storedValue(key, found);
}

// A missing row, "1", "" or any other text all count as enabled.
bool Conf_Applicazione::CheckAbilitato(const QString &key) {
  bool found;
  const QString value = storedValue(key, found);
  // As the login's menu rights read the table: only "0" switches off.
  return !found || value != QLatin1String("0");
}

// value is put into the SQL as given, so callers pass a finished literal: a quoted string, NULL or
// a number. The existence check chooses between UPDATE and INSERT. ExecuteSQL's result is read as
// a failure flag, as in Command1's expiry update, so true here means written.
bool Conf_Applicazione::SetValue(const QString &key, const QString &value) {
  bool exists = false;
  try {
    exists = !DAL::OpenRecordset(QStringLiteral("SELECT * FROM CONF_APPLICATION WHERE NOME=") +
                                 DAL::SqlString(key))
                  .Eof();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  const QString sql = exists ? QStringLiteral("UPDATE CONF_APPLICATION SET VALORE=") + value +
                                   QStringLiteral(" ") + QStringLiteral("WHERE NOME=") + DAL::SqlString(key)
                             : QStringLiteral("INSERT INTO CONF_APPLICATION (NOME,VALORE) ") +
                                   QStringLiteral("VALUES(") + DAL::SqlString(key) + QStringLiteral(",") +
                                   value + QStringLiteral(")");
  return !DAL::ExecuteSQL(sql);
}

// This gives the 1/0 form in which the checks are stored as VALORE.
qint16 Conf_Applicazione::AdjustCheck(bool value) { return value ? 1 : 0; }

bool Conf_Applicazione::Command1_Click() {
  // The supervisor right is checked again when saving, not only when the window is created.
  if (!Admin::richiediSupervisore()) return false;
  // The two numbers are checked before anything is written.
  const auto lunghezza = numberLiteral(Lunghezza_Password);
  if (!lunghezza) return false;
  const auto scadenza = numberLiteral(Scadenza_Password);
  if (!scadenza) return false;

  try {
    // commit is reached only when every write has succeeded. Each refusal returns without it.
    DAL::Transaction t;
    for (int i = 0; i < Funzioni->count(); ++i) {
      const QListWidgetItem *item = Funzioni->item(i);
      // Row i's check state is stored under the name loaded into funzioni_ at the same index.
      if (!SetValue(funzioni_.value(i), QString::number(AdjustCheck(item->checkState() == Qt::Checked))))
        return false;
    }
    for (QCheckBox *box : {Rapportini_Importo, Rapportini_Da_Fatturare, Attivita_Operatore})
      if (!SetValue(box->objectName(), QString::number(AdjustCheck(box->isChecked())))) return false;
    // The text boxes go through textLiteral. The numbers reuse the literals already checked above,
    // so a number refused here is impossible.
    if (!SetValue(QStringLiteral("PlumedoAddress"), textLiteral(Plumedo_Url)) ||
        !SetValue(QStringLiteral("Directory_Encyclopedia"), textLiteral(Directory_Encyclopedia)) ||
        !SetValue(QStringLiteral("Lunghezza_Password"), *lunghezza) ||
        !SetValue(QStringLiteral("Scadenza_Password"), *scadenza))
      return false;
    // Every expiry follows the validity saved. With no validity at all the expiries stay as they
    // are: counting it as 0 days would expire at once every password set before today.
    if (*scadenza != QLatin1String("NULL") &&
        DAL::ExecuteSQL(QStringLiteral("UPDATE ACCESSO SET DATA_SCADENZA=DATEADD('d',") + *scadenza +
                        QStringLiteral(",DATA_CREAZIONE)")))
      return false;
    // For example, a saved validity of 90 moves every password's expiry to 90 days after its
    // creation date.
    t.commit();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  // As the box tells the user, the saved values take effect only after a restart.
  Ui::MsgBox(
      QStringLiteral("Le impostazioni sono state salvate ,per renderle effettive riavviare l'applicazione"),
      Ui::Buttons::Ok, QStringLiteral("Salvataggio Impostazioni"), Ui::Icon::Information);
  return true;
}

void Conf_Applicazione::Command2_Click() {
  const QString text = Plumedo_Url->text().trimmed();
  if (text.isEmpty()) return;
  // Only a web address is handed to the browser, never a file or a program.
  const QUrl url = QUrl::fromUserInput(text);
  const bool web =
      url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
  // A refused address and a browser that fails to open it get the same box.
  if (!web || !Ui::openUrl(url))
    Ui::MsgBox(QStringLiteral("Impossibile aprire l'indirizzo ") + text, Ui::Buttons::Ok,
               QStringLiteral("Test Url"), Ui::Icon::Exclamation);
}

void Conf_Applicazione::Command3_Click() {
  SelezioneDir picker;
  // The stored setting is turned into a folder for the picker, and the chosen folder is turned
  // back into the stored form. Cancelling leaves the read-only box unchanged.
  picker.strPath = DAL::CartellaArchivioDa(Directory_Encyclopedia->text());
  if (picker.OpenSel(this)) Directory_Encyclopedia->setText(DAL::ImpostazioneArchivioDi(picker.strPath));
}
