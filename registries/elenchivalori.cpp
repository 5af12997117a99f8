/*
 * Shared editor for the value lists in LOOKUP_ITEM; each concrete window differs only in its
 * Regole. These hold the list id that filters the rows and stamps saved ones, and choose whether
 * the protected item turns Modifica off in Detail or is refused by EditRow. A save checks the
 * description, collects the fields with the position validated as a 16-bit whole number, adds
 * LOOKUP_ID and writes. New items start active, at the position after the list's current maximum.
 */
#include "elenchivalori.h"

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>

#include "binders/binders.h"
#include "binders/typedinput.h"
#include "controls/clist.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace {
// Positions are 16-bit and never missing; a new list begins at 1.
constexpr int kPosizioneMinima = -32768;
constexpr int kPosizioneMassima = 32767;
constexpr Input::Rule kPosizione{
    .kind = Input::Kind::Whole, .min = kPosizioneMinima, .max = kPosizioneMassima, .required = true};
constexpr int kPrimaPosizione = 1;
}  // namespace

ElencoValori::ElencoValori(const QString &windowName, const QString &caption, Regole regole)
    : RegistryEditor(windowName, caption, QStringLiteral("LOOKUP_ITEM"), QStringLiteral("LOOKUP_ITEM_ID"),
                     QStringLiteral("Frame1")),
      regole_(regole) {
  detail({
      {Valore, "Valore", "Descrizione:"},
      {Ordinamento, "Ordinamento", "Ordinamento:", Forms::Integer},
      {Stato, "Stato", "Stato:"},
  });
  // The box starts at 0; a new item gets its real position in prepareEditing.
  Ordinamento->setText(QStringLiteral("0"));
  setFocusField(Valore);

  Input::setRule(Ordinamento, kPosizione);
  // When the text left in the box fails the rule, the error box is shown and the box is emptied.
  Input::checkOnLeave(Ordinamento, [this] {
    posizioneNonValida();
    Ordinamento->clear();
  });
}

bool ElencoValori::protetto(const QString &valore) {
  // The value is compared after trimming and DAL::NormalizzaNome, unlike the exact comparison in
  // checkRequired.
  return DAL::NormalizzaNome(valore.trimmed()) == QLatin1String("TELEFONATA");
}

void ElencoValori::posizioneNonValida() {
  Ui::MsgBox(QStringLiteral("Previsto numero intero"), Ui::Buttons::Ok, QStringLiteral("Errore inputazione"),
             Ui::Icon::Critical);
}

void ElencoValori::showFieldError(const DAL::FieldError &error) {
  if (error.control != Ordinamento) return RegistryEditor::showFieldError(error);
  posizioneNonValida();
  Ordinamento->setFocus();
}

QString ElencoValori::listQuery() const {
  return QStringLiteral("SELECT LOOKUP_ITEM_ID AS ID,") + QStringLiteral("VALORE  ") +
         QStringLiteral(",ORDINAMENTO FROM LOOKUP_ITEM ");
}

void ElencoValori::loadStep() {
  id_ = 0;
  Dettaglio->hide();
  CList1->setBaseQuery(listQuery());
  try {
    // Only the rows of this window's list are shown, for example Lookup_Id=2 for Tipi_Attivita.
    CList1->Filter(QStringLiteral(" AND Lookup_Id=") + QString::number(regole_.listId));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void ElencoValori::Detail() {
  id_ = CList1->RecordID();
  DAL::SetFormEditMode(this, 0);
  showRow(QStringLiteral("SELECT VALORE ,STATO,ORDINAMENTO ") +
          QStringLiteral("FROM LOOKUP_ITEM WHERE LOOKUP_ITEM_ID=") + QString::number(id_));
  // The toolbar state depends on the value just loaded, so this must run after showRow.
  if (regole_.modificaSpentaSuProtetto) SetToolbarButtons(false, protetto(Valore->text()), true, true, true);
  Dettaglio->show();
}

bool ElencoValori::EditRow() {
  const qint32 id = CList1->RecordID();
  if (id == 0) return false;
  const QString sql = QStringLiteral("SELECT VALORE,STATO,ORDINAMENTO ") +
                      QStringLiteral("FROM LOOKUP_ITEM WHERE LOOKUP_ITEM_ID=") + QString::number(id);
  // The stored value is read before edit mode starts, so a refused item never switches the form to
  // editing.
  if (regole_.rifiutaModificaProtetto) {
    QString valore;
    try {
      valore = DAL::NullToStr(DAL::OpenRecordset(sql).Fields(QStringLiteral("VALORE")), DAL::vbString);
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
      return false;
    }
    if (protetto(valore)) {
      Ui::MsgBox(QStringLiteral("Questo valore non si può modificare"), Ui::Buttons::Ok,
                 QStringLiteral("Dato Sensibile"), Ui::Icon::Critical);
      return false;
    }
  }
  id_ = id;
  DAL::SetFormEditMode(this, 1);
  if (!showRow(sql)) {
    DAL::SetFormEditMode(this, 0);
    return false;
  }
  editingToolbar();
  Dettaglio->show();
  Valore->setFocus();
  Valore->selectAll();
  return true;
}

void ElencoValori::prepareEditing(bool isNew) {
  if (!isNew) return;
  Stato->setChecked(true);
  Ordinamento->setText(QString::number(prossimaPosizione()));
}

int ElencoValori::prossimaPosizione() {
  try {
    const QVariant max =
        DAL::OpenRecordset(QStringLiteral("SELECT MAX(ORDINAMENTO) FROM LOOKUP_ITEM ") +
                           QStringLiteral("WHERE LOOKUP_ID=") + QString::number(regole_.listId))
            .Fields(0);
    if (max.isNull()) return kPrimaPosizione;  // the list's first item
    // Past the last position the new item shares it: positions need not be unique.
    return std::clamp(max.toInt() + 1, kPrimaPosizione, kPosizioneMassima);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    // A failed read still yields a usable position, the first one.
    return kPrimaPosizione;
  }
}

bool ElencoValori::checkRequired() {
  // Exact on purpose: only the very text "Telefonata" is refused here, while showing and
  // editing recognise the stored value normalised.
  if (!isEmpty(Valore) && Valore->text() != QLatin1String("Telefonata")) return true;
  Ui::MsgBox(QStringLiteral("la Descrizione è un Campo obbligatorio e non è possibile modificare il valore "
                            "\"Telefonata\""),
             Ui::Buttons::Ok, QStringLiteral("Errore Compilazione"), Ui::Icon::Critical);
  return false;
}

void ElencoValori::SaveRow() {
  if (!checkRequired()) {
    Dettaglio->hide();  // refused: nothing written, the detail goes all the same
    return;
  }
  auto fields = collectFields();  // a position that is no whole number: showFieldError
  if (!fields) return;
  // LOOKUP_ID is set here rather than through a control, so every saved item lands in this
  // window's list.
  fields->setItem(QStringLiteral("LOOKUP_ID"), QString::number(regole_.listId));
  if (!writeRow(*fields)) return;
  finishSave();
}

// The rules are list 2, Modifica off on the protected item, and editing of that item refused.
Tipi_Attivita::Tipi_Attivita()
    : ElencoValori(QStringLiteral("Tipi_Attivita"), QStringLiteral("Tipi Attivita"), {2, true, true}) {}

Clienti_Tipologia::Clienti_Tipologia()
    : ElencoValori(QStringLiteral("Clienti_Tipologia"), QStringLiteral("Tipologie Commerciali"),
                   {3, false, false}) {}

Tipi_Documento::Tipi_Documento()
    : ElencoValori(QStringLiteral("Tipi_Documento"), QStringLiteral("Tipologia documenti"),
                   {5, true, false}) {}
