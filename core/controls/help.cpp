/*
 * Maps each picker key to a pair of SQL texts, the list query (id first, description second) and
 * the id filter, and builds on them the record-picker control. SetValue joins the two texts with
 * an id to load one row, reading column 0 as the id and column 1 as the text shown. Pick opens the
 * shared HelpDialog, or the case picker for PRATICHE, as a modal window, then reads its result and
 * sets or empties the value. Modo sets the locked or editable look and turns the button on or off,
 * and the show and hide events keep the button hidden while Modo is not 1.
 */
#include "help.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include "controls/helpdialog.h"
#include "controls/looks.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

namespace HelpKeys {
namespace {

// One picker key: its list query, and the filter to which SetValue appends an id to load a single
// row.
struct KeyDef {
  const char *key;
  const char *query;
  const char *idFilter;
};

// Shared by RAPPORTINI_VOCI and PRESTAZIONI_ORARIE. The LEFT OUTER JOIN also lists items that have
// no category.
const char *const kVociQuery =
    "SELECT RAPPORTINI_VOCI_ID AS ID,RV.DESCRIZIONE,C.DESCRIZIONE AS "
    "CATEGORIA FROM RAPPORTINI_VOCI RV "
    "LEFT OUTER JOIN CATEGORIE C ON "
    "RV.CATEGORIE_ID=C.CATEGORIE_ID ";

// For CLIENTI and id 12, SetValue runs "SELECT CLIENTI_ID AS ID,RAGIONE_SOCIALE FROM CLIENTI
// WHERE CLIENTI_ID=12".
const KeyDef kKeys[] = {
    {"DIVISION", "SELECT DIVISION_ID AS ID,DESCRIZIONE  FROM DIVISION", " WHERE DIVISION_ID="},
    {"EMPLOYEE", "SELECT EMPLOYEE_ID AS ID,COGNOME,NOME,EMAIL FROM EMPLOYEE", " WHERE EMPLOYEE_ID="},
    {"CLIENTI", "SELECT CLIENTI_ID AS ID,RAGIONE_SOCIALE FROM CLIENTI ", " WHERE CLIENTI_ID="},
    {"CONTATTI", "SELECT CLIENTI_ID AS ID,RAGIONE_SOCIALE,COGNOME,NOME FROM CLIENTI ", " WHERE CLIENTI_ID="},
    {"CATEGORIE", "SELECT CATEGORIE_ID AS ID,DESCRIZIONE FROM CATEGORIE", " WHERE CATEGORIE_ID="},
    {"ACTIVITY",
     "SELECT ACTIVITY_ID AS ID,A.TITOLO,DATA_PIANIFICATA AS [DATA PIAN],"
     "C.RAGIONE_SOCIALE AS CLIENTE  FROM ACTIVITY A "
     "LEFT OUTER JOIN CLIENTI C ON A.CLIENTI_ID=C.CLIENTI_ID ",
     " WHERE ACTIVITY_ID="},
    {"PRATICHE", "SELECT PRATICHE_ID AS ID,NOME,DATA_APERTURA AS [DATA APERTURA] ,STATO FROM PRATICHE",
     " WHERE PRATICHE_ID="},
    {"TIPI_CONTABILITA", "SELECT TIPI_CONTABILITA_ID AS ID,DESCRIZIONE FROM TIPI_CONTABILITA",
     " WHERE TIPI_CONTABILITA_ID="},
    {"PERIODI_LIQUIDAZIONE", "SELECT PERIODI_LIQUIDAZIONE_ID AS ID,DESCRIZIONE FROM PERIODI_LIQUIDAZIONE",
     " WHERE PERIODI_LIQUIDAZIONE_ID="},
    {"MODELLI_REDDITI", "SELECT MODELLI_REDDITI_ID AS ID,DESCRIZIONE FROM MODELLI_REDDITI",
     " WHERE MODELLI_REDDITI_ID= "},
    {"TIPI_SCADENZE", "SELECT TIPI_SCADENZE_ID AS ID,DESCRIZIONE FROM TIPI_SCADENZE",
     " WHERE TIPI_SCADENZE_ID= "},
    {"CONDIZIONI_PAGAMENTO", "SELECT CONDIZIONI_PAGAMENTO_ID AS ID,DESCRIZIONE FROM CONDIZIONI_PAGAMENTO",
     " WHERE CONDIZIONI_PAGAMENTO_ID="},
    {"CODICI_IVA", "SELECT CODICI_IVA_ID AS ID,DESCRIZIONE FROM CODICI_IVA", " WHERE CODICI_IVA_ID="},
    {"RAPPORTINI_VOCI", kVociQuery, " WHERE RAPPORTINI_VOCI_ID="},
    {"PRESTAZIONI_ORARIE", kVociQuery, " WHERE RAPPORTINI_VOCI_ID="},
};

// A linear search for an exact match against the key as key() returns it. Null for an unknown key.
const KeyDef *find(const QString &key) {
  for (const KeyDef &k : kKeys)
    if (key == QLatin1String(k.key)) return &k;
  return nullptr;
}

}  // namespace

QString pickerQuery(const QString &key) {
  const KeyDef *k = find(key);
  return k ? QString::fromLatin1(k->query) : QString();
}

QString idFilter(const QString &key) {
  const KeyDef *k = find(key);
  return k ? QString::fromLatin1(k->idFilter) : QString();
}

}  // namespace HelpKeys

// The text box is read-only and takes focus only on a click, so Tab skips it. The focus proxy
// sends the control's own focus to the button.
help::help(QWidget *parent) : QWidget(parent) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  label_ = new QLineEdit(this);
  label_->setObjectName(QStringLiteral("laBEL"));
  label_->setReadOnly(true);
  label_->setFocusPolicy(Qt::ClickFocus);
  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("Bottone"));
  button_->setText(QStringLiteral("..."));
  button_->setToolTip(QStringLiteral("Cerca"));
  button_->setFixedWidth(24);
  layout->addWidget(label_, 1);
  layout->addWidget(button_);
  setFocusProxy(button_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Pick and the SetValue call it makes may throw DAL::DbError.
  connect(button_, &QToolButton::clicked, this, [this] {
    // Queries that fail end the pick with their message; nothing escapes into the event loop.
    try {
      Pick();
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
    }
  });
  // Modo starts at 0 without its look: a picker that no binder locks (a search field) stays usable.
}

QString help::key() const { return DAL::NormalizzaNome(tabella_.trimmed()); }

QString help::Tabella() const { return tabella_.toUpper().trimmed(); }

// The raw key is stored as written; lookups always go through key().
void help::setTabella(const QString &key) {
  tabella_ = key;
  const QString q = HelpKeys::pickerQuery(this->key());
  if (!q.isEmpty()) pickerQuery_ = q;
}

// The previous id is read before anything changes, so onChange gets it. onChange receives the id
// that was asked for, even when no row matched and id_ became 0.
void help::SetValue(qint32 id, bool notRaiseOnChange) {
  const qint32 old = GetValue();
  // Recomputes the picker query from the stored key before each load.
  setTabella(tabella_);
  const QString filter = HelpKeys::idFilter(key());
  const QString sql = filter.isEmpty() ? pickerQuery_ : pickerQuery_ + filter + QString::number(id);
  const DAL::Recordset rs = DAL::OpenRecordset(sql);
  if (rs.Eof()) {
    label_->clear();
    id_ = 0;
  } else {
    // Column 1 is the first column after the ID. For EMPLOYEE it is COGNOME, so NOME and EMAIL are
    // not shown.
    label_->setText(rs.FieldCount() > 1 ? DAL::NullToStr(rs.Fields(1), DAL::vbString) : QString());
    // Shows the start of a text longer than the box.
    label_->setCursorPosition(0);
    // The id comes from the row, column 0, not from the argument.
    id_ = static_cast<qint32>(rs.Fields(0).toLongLong());
  }
  if (!notRaiseOnChange) emit onChange(old, id);
}

QVariant help::boundValue() const { return id_ != 0 ? QVariant(id_) : QVariant(); }

void help::setBoundValue(const QVariant &value) {
  if (!value.isNull()) SetValue(static_cast<qint32>(value.toLongLong()));
}

void help::setEditMode(int mode) {
  setModo(mode);
  // Loads id 0 without onChange. This empties the field when no row has id 0.
  SetValue(0, true);
}

void help::clearValue() {
  label_->clear();
  id_ = 0;
}

void help::setModo(int mode) {
  modo_ = mode;
  QPalette p = label_->palette();
  // Editable means white. Locked means the control's own button colour, set for Active and
  // Inactive so that losing focus does not change the look.
  const QColor bg = mode != 0 ? QColor(255, 255, 255) : palette().color(QPalette::Active, QPalette::Button);
  for (auto group : {QPalette::Active, QPalette::Inactive}) p.setColor(group, QPalette::Base, bg);
  label_->setPalette(p);
  QFont f = label_->font();
  f.setBold(false);
  label_->setFont(f);
  if (mode != 0) label_->clear();  // the id stays
  button_->setEnabled(mode != 0);
}

void help::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // Counts only an explicit hide of the control itself (isHidden) while its parent is still shown,
  // not one caused by a hidden ancestor.
  if (!event->spontaneous() && isHidden() && parentWidget() && parentWidget()->isVisible())
    hiddenByItself_ = true;
}

void help::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (!hiddenByItself_) return;
  hiddenByItself_ = false;
  label_->show();
  button_->setVisible(modo_ == 1);
}

void help::HideSearch() {
  if (HelpDialog *dlg = HelpDialog::open()) dlg->HideSearch();
}

void help::Pick() {
  const qint32 old = GetValue();
  // Without a query there is nothing to list, so the click does nothing.
  if (pickerQuery_.isEmpty()) return;
  WindowRegistry &registry = WindowRegistry::instance();
  qint32 chosen = 0;
  if (key() == QLatin1String("PRATICHE")) {
    // The case picker belongs to the cases; without it the button does nothing.
    const QString name = QStringLiteral("PraticheSelezione");
    if (!registry.isRegistered(name)) return;
    QPointer<QWidget> picker = registry.open(name);
    if (!picker) return;
    // Reset before the modal run, so a picker closed without a choice gives 0.
    picker->setProperty("Return_Id", 0);
    registry.showModal(name);
    // Closed by the user, it is unloaded: gone from the registry at once, deleted later.
    if (!picker || registry.existing(name) != picker) return;
    chosen = picker->property("Return_Id").toInt();
  } else {
    HelpDialog *dlg = HelpDialog::open();
    if (!dlg) return;
    QPointer<HelpDialog> guard(dlg);
    dlg->preparePick(key(), pickerQuery_);
    registry.showModal(QStringLiteral("HelpDialog"));
    // The guard covers deletion during the modal run. Outcome None (Esc, or closed by the frame)
    // leaves the value and sends no onChange.
    if (!guard || dlg->outcome() == HelpDialog::Outcome::None) return;  // no choice made
    chosen = dlg->Return_Id;
  }
  // A chosen row goes through SetValue, which raises onChange(old, chosen). Chiudi gives 0, which
  // empties the field and raises onChange(old, 0).
  if (chosen != 0) {
    SetValue(chosen);
  } else {
    clearValue();
    emit onChange(old, 0);
  }
}
