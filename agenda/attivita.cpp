#include "attivita.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "alerts/alerts.h"
#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/looks.h"
#include "controls/lookup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "services/disponibilita.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

const QString kSalaPicker = QStringLiteral("Selezione_Sala_Riunioni");
const QString kRicorrenze = QStringLiteral("Attivita_Ricorrenti");
const QString kOrdine = QStringLiteral("A.DATA_PIANIFICATA DESC");
const QDate kDayZero(1899, 12, 30);
// The compact layout's height: 5600 twips at 15 twips a pixel.
constexpr int kShortHeight = 5600 / 15;

const struct {
  const char *text;
  int minutes;
} kAnticipi[] = {{"Immediato", 0}, {"5 min", 5},  {"10 min", 10},     {"15 min", 15},
                 {"30 min", 30},   {"1 ora", 60}, {"1 giorno", 1440}, {"2 giorni", 2880}};

qint32 operatore() { return OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt(); }

bool registered(const QString &window) { return WindowRegistry::instance().isRegistered(window); }

void bloccoModifica() {
  Ui::MsgBox(QStringLiteral("L'attività è stata verificata,modifica impossibile"), Ui::Buttons::Ok,
             QStringLiteral("Blocco Modifica"), Ui::Icon::Critical);
}

}  // namespace

Attivita::Attivita()
    : RegistryEditor(QStringLiteral("Attivita"), QStringLiteral("Lista Attivita"), QStringLiteral("ACTIVITY"),
                     QStringLiteral("ACTIVITY_ID")) {
  setPreferredSize({860, 720});

  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Lista Attivita")});
  Forms::Grid(SearchBox, 3)
      .add({
          {Dipendente, "Dipendente", "Dipendente:"},
          {Cliente, "Cliente", "Cliente:"},
          {Data_Ini, "Data_Ini", "Data inizio ricerca:"},
          {LkStato, "LkStato", "Stato:"},
          {flStato, "flStato", Forms::Caption(QString())},
          {Search, "Search", Forms::Caption("Cerca")},
      });
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, SearchBox);
  Data_Ini->setCheckBox(true);
  Data_Ini->setChecked(false);
  connect(Search, &QPushButton::clicked, this, &Attivita::Cerca);
  connect(flStato, &QCheckBox::toggled, this, [this](bool on) { LkStato->setModo(on ? 1 : 0); });

  Forms::Grid(Dettaglio, 1)
      .add({
          {Titolo, "Titolo", "Oggetto:"},
          {Descrizione_Estesa, "Descrizione_Estesa", "Descrizione:"},
      });
  setDetailColumns(2);
  detail({
      {Tipo, "Tipo", "Tipo:"},
      {Stato, "Stato", "Stato:"},
      {Employee_Id, "Employee_Id", Forms::Label("Dipendente:", "lblDipendente")},
      {Clienti_Id, "Clienti_Id", "Cliente:"},
      {Pratiche_Id, "Pratiche_Id", "Pratica:"},
      {Parent_Activity_Id, "Parent_Activity_Id", "Attivita Padre:"},
      {Data_Pianificata, "Data_Pianificata", "Data:"},
      {Ora_Pianificata, "Ora_Pianificata", "Ora:"},
      {Data_Scadenza, "Data_Scadenza", "Data Scadenza:"},
      {Tempo_Stimato, "Tempo_Stimato", "Tempo Previsto:"},
      {Tempo_Impiegato, "Tempo_Impiegato", "Impiegato:"},
      Forms::br,
      {Avviso, "Avviso", "Promemoria:"},
      {Tempo_Anticipo, "Tempo_Anticipo", "Tempo Preavviso:"},
      {Lock_Child, "Lock_Child", "Blocca Att. Figlie:"},
      Forms::br,
      {Sala, "Sala", "Sala Riunioni:"},
      {btnSala, "btnSala", Forms::Caption("Occupa sala Riunioni")},
      {btnRicorrenza, "btnRicorrenza", Forms::Caption("Ricorrenza")},
  });
  setFocusField(Titolo);
  for (DTPicker *t : {Ora_Pianificata, Tempo_Stimato, Tempo_Impiegato}) t->setFormat(DTPicker::dtpTime);
  // A due date may be missing (calls, generated rows): it stays empty instead of becoming a date.
  Data_Scadenza->setCheckBox(true);
  for (const auto &a : kAnticipi) Tempo_Anticipo->addItem(QString::fromUtf8(a.text), a.minutes);
  Tempo_Anticipo->setCurrentIndex(-1);
  Descrizione_Estesa->setTabChangesFocus(true);
  Descrizione_Estesa->installEventFilter(this);

  // Outside Dettaglio: this window writes the room's key itself, since "NULL" stands for none.
  Sale_Riunioni_Id = new QLineEdit(MainContainer);
  Sale_Riunioni_Id->setObjectName(QStringLiteral("Sale_Riunioni_Id"));
  Sale_Riunioni_Id->setProperty("tag", QStringLiteral("Integer"));
  Sale_Riunioni_Id->hide();

  connect(Data_Pianificata, &DTPicker::Change, this, &Attivita::pullBackScadenza);
  connect(Avviso, &QCheckBox::toggled, this, &Attivita::syncAnticipo);
  connectSave(btnSala, this, [this] { occupaSala(); });
  connectSave(btnRicorrenza, this, [this] { ricorrenza(); });
  // A load highlights no row: the detail shows none.
  hideDetailOnLoad();
}

QString Attivita::listQuery() const {
  return QStringLiteral(
      "SELECT A.ACTIVITY_ID, A.TITOLO, A.DATA_PIANIFICATA,A.ORA_PIANIFICATA AS ORA,C.RAGIONE_SOCIALE, "
      "E.COGNOME, A.STATO FROM (ACTIVITY AS A LEFT JOIN CLIENTI AS C ON A.CLIENTI_ID = C.CLIENTI_ID) "
      "INNER JOIN EMPLOYEE AS E ON A.EMPLOYEE_ID = E.EMPLOYEE_ID ");
}

void Attivita::loadStep() {
  id_ = 0;
  Dettaglio->hide();
  try {
    LkStato->setElenco(QStringLiteral("Activity_Stato"));
    LkStato->setModo(0);
    Stato->setElenco(QStringLiteral("Activity_Stato"));
    Tipo->setElenco(QStringLiteral("Activity_Tipo"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  for (help *h : {Employee_Id, Dipendente}) h->setTabella(QStringLiteral("Employee"));
  for (help *h : {Clienti_Id, Cliente}) h->setTabella(QStringLiteral("Contatti"));
  Parent_Activity_Id->setTabella(QStringLiteral("Activity"));
  Pratiche_Id->setTabella(QStringLiteral("Pratiche"));
  Dipendente->setModo(1);
  Cliente->setModo(1);
  // Others work on their own activities: the assignee stays what NewRow or the opener put there.
  if (!OperatoreCorrente().Item(QStringLiteral("Supervisore")).toBool()) {
    Employee_Id->hide();
    if (QLabel *l = Forms::labelOf(Employee_Id)) l->hide();
  }
  try {
    CList1->setBaseQuery(listQuery());
    CList1->setDefaultOrder(kOrdine);
    CList1->Filter(QStringLiteral(" AND a.TIPO<>'Telefonata' and a.stato='Pianificata' And a.Employee_Id=") +
                   QString::number(operatore()));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  DAL::SetFormEditMode(this, 0);
  Dettaglio->hide();
  Search->setDefault(true);
  refreshCommands();
}

void Attivita::activateStep() {
  refreshCommands();
  if (!shortMode_) {
    // A detail still being edited is kept: what was typed can still be saved.
    if (!DAL::IsEditing(this)) {
      DAL::SetFormEditMode(this, 0);
      Dettaglio->hide();
    }
    flStato->setChecked(true);
    try {
      Dipendente->SetValue(operatore());
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
    }
    ShowChildForm(this, true);
    return;
  }
  ShowChildForm(this, id_ != 0);
  if (openedOnRecord_) AbilitaAllega(id_, 0);
}

void Attivita::refreshCommands() {
  btnRicorrenza->setEnabled(registered(kRicorrenze));
  if (!registered(kSalaPicker)) btnSala->setEnabled(false);
}

void Attivita::enableButtons(bool editing) {
  btnSala->setEnabled(editing && registered(kSalaPicker));
  btnRicorrenza->setEnabled(registered(kRicorrenze));
}

int Attivita::windowHeight() const { return subWindow() ? subWindow()->height() : height(); }

void Attivita::setWindowHeight(int h) {
  if (QMdiSubWindow *frame = subWindow())
    frame->resize(frame->width(), h);
  else
    resize(width(), h);
}

void Attivita::Restore_Object_Position() {
  const bool wasShort = shortMode_;
  shortMode_ = false;
  SearchBox->show();
  CList1->show();
  if (savedHeight_ > 0) setWindowHeight(savedHeight_);
  // Opened from the menu out of the compact layout: the full layout's activation, and its list
  // read again, hidden while activities were saved in the compact layout.
  if (wasShort && isVisible()) {
    activateStep();
    refreshStep();
  }
}

void Attivita::SetShortMode() {
  if (!shortMode_) savedHeight_ = windowHeight();
  shortMode_ = true;
  SearchBox->hide();
  CList1->hide();
  hide();
  WindowRegistry &registry = WindowRegistry::instance();
  WindowRegistry::setNormal(this);
  if (registry.nameOf(this) == objectName())
    registry.show(objectName());
  else
    show();
  setWindowHeight(kShortHeight);
  SetToolbarButtons(false, false, true, true, true);
}

bool Attivita::ExtNew(const QDateTime &data, const QDateTime &ora, QObject *caller, int employeeId) {
  if (!mayReplaceRecord(false)) return false;
  // Whatever was opened before is no longer shown: showing the window must not offer its
  // attachments.
  id_ = 0;
  openedOnRecord_ = false;
  SetShortMode();
  extData_Pianificata = data;
  extOra_Pianificata = ora;
  extEmployee_ = employeeId;
  opener_ = caller;
  NewRow();
  return true;
}

bool Attivita::extDetail(int activityId, QObject *caller) {
  // The activity being typed comes forward as typed; another one only once the user lets it go.
  if (!mayReplaceRecord(activityId != 0 && activityId == id_)) return false;
  CList1->setRecordID(activityId);
  id_ = activityId;
  Dettaglio->show();
  DAL::SetFormEditMode(this, 0);
  openedOnRecord_ = true;
  loadRecord();
  SetShortMode();
  opener_ = caller;
  btnRicorrenza->show();
  enableButtons(false);
  SetToolbarButtons(false, false, true, true, true);
  AbilitaAllega(id_, 0);
  return true;
}

void Attivita::rereadRow() {
  // As "Modifica" opens it: the locks of the activity as it is stored now.
  if (EditRow()) DAL::MarkUnchanged(this);
}

void Attivita::loadRecord() {
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(rowQuery(id_));
    DAL::RecordToForm(this, rs);
    SetSala(rs);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Attivita::SetSala(const DAL::Recordset &activity) {
  const QVariant sala = activity.Eof() ? QVariant() : activity.Fields(QStringLiteral("SALE_RIUNIONI_ID"));
  if (sala.isNull() || !sala.isValid()) {
    Sale_Riunioni_Id->clear();
    Sala->setText(QStringLiteral("Nessuna Sala"));
    return;
  }
  // A room deleted since keeps its key, so a save leaves the activity's room as it was.
  Sale_Riunioni_Id->setText(QString::number(sala.toLongLong()));
  const DAL::Recordset room =
      DAL::OpenRecordset(QStringLiteral("SELECT * FROM SALE_RIUNIONI WHERE SALE_RIUNIONI_ID=") +
                         QString::number(sala.toLongLong()));
  Sala->setText(room.Eof() ? QStringLiteral("Nessuna Sala")
                           : DAL::NullToStr(room.Fields(QStringLiteral("DESCRIZIONE")), DAL::vbString));
}

void Attivita::Detail() {
  id_ = CList1->RecordID();
  Dettaglio->show();
  DAL::SetFormEditMode(this, 0);
  enableButtons(false);
  loadRecord();
  AbilitaAllega(id_, 0);
  btnRicorrenza->show();
}

bool Attivita::CanEdit() {
  const DAL::Recordset rs = DAL::OpenRecordset(
      QStringLiteral("SELECT VERIFICATA_DA,VERIFICATA_IL FROM ACTIVITY WHERE ACTIVITY_ID=") +
      QString::number(id_));
  return rs.Eof() || rs.Fields(0).isNull();
}

bool Attivita::CanEditState() {
  const DAL::Recordset rs = DAL::OpenRecordset(
      QStringLiteral("SELECT STATO FROM ACTIVITY WHERE ACTIVITY_ID=(SELECT PARENT_ACTIVITY_ID FROM ACTIVITY "
                     "WHERE ACTIVITY_ID=") +
      QString::number(id_) + QLatin1Char(')'));
  if (rs.Eof()) return true;  // no parent, or one deleted since
  return DAL::NormalizzaNome(DAL::NullToStr(rs.Fields(0), DAL::vbString)) == QLatin1String("ESEGUITA");
}

bool Attivita::EditRow() {
  if (id_ == 0) return false;
  try {
    if (!CanEdit()) {
      bloccoModifica();
      return true;  // a refusal told in a box: the toolbar goes on as after an edit
    }
    Dettaglio->show();
    DAL::SetFormEditMode(this, 1);
    if (!CanEditState()) {
      Stato->setModo(0);
      Ui::MsgBox(
          QStringLiteral("L'attività risulta \"bloccata\" da un'attività precedente non ancora eseguita"),
          Ui::Buttons::Ok, QStringLiteral("Blocco Campo Stato"), Ui::Icon::Information);
    }
    enableButtons(true);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  loadRecord();
  editingToolbar();
  Titolo->setFocus();
  return true;
}

void Attivita::NewRow() {
  id_ = 0;
  AbilitaAllega(0, 0);
  // Never the assignee of the record shown before: the opener's in the compact layout; in the
  // full one the employee the list is filtered on, for a supervisor, who sees whom he assigns to.
  qint32 assignee = shortMode_ ? extEmployee_ : 0;
  if (!shortMode_ && OperatoreCorrente().Item(QStringLiteral("Supervisore")).toBool())
    assignee = Dipendente->GetValue();
  if (assignee == 0) assignee = operatore();
  Dettaglio->show();
  DAL::SetFormEditMode(this, 1);
  Tempo_Anticipo->setCurrentIndex(-1);
  Sala->clear();
  Sale_Riunioni_Id->setText(QStringLiteral("NULL"));
  enableButtons(true);
  // The list's first kind may be the phone call, which this window does not edit.
  for (int i = 0; i < Tipo->Combo()->count(); ++i) {
    const QString tipo = Tipo->Combo()->itemText(i);
    if (DAL::NormalizzaNome(tipo) != QLatin1String("TELEFONATA")) {
      Tipo->SetValue(tipo);
      break;
    }
  }
  try {
    Employee_Id->SetValue(assignee);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // Day zero and midnight are no preset.
  if (extData_Pianificata.isValid() && extData_Pianificata.date() != kDayZero)
    Data_Pianificata->setValue(extData_Pianificata.date());
  if (extOra_Pianificata.isValid() && extOra_Pianificata.time() != QTime(0, 0))
    Ora_Pianificata->setValue(extOra_Pianificata.time());
  if (Data_Pianificata->date() == kDayZero) Data_Pianificata->setValue(Clock::today());
  Tempo_Stimato->setValue(QTime(0, 0));
  Tempo_Impiegato->setValue(QTime(0, 0));
  DAL::MarkUnchanged(this);  // the presets from the agenda are no change of the user's
  if (isVisible()) Titolo->setFocus();
}

bool Attivita::checkRequired() {
  if (!isEmpty(Titolo) && Employee_Id->GetValue() != 0) return true;
  return refuse(QStringLiteral("\"Oggetto\" e \"Dipendente\" sono campi obbligatori"),
                QStringLiteral("Campi Obbligatori"), Titolo);
}

void Attivita::SaveRow() {
  try {
    auto fields = collectFields();
    if (!fields) return;
    try {
      fields->setItem(QStringLiteral("Sale_Riunioni_Id"), Input::pickedKeyLiteral(Sale_Riunioni_Id));
    } catch (const DAL::FieldError &e) {
      showFieldError(e);
      Main::ErrOnSave = true;
      return;
    }
    fields->setItem(QStringLiteral("Data_Creazione"), DAL::SqlDate(Clock::today()));
    fields->setItem(QStringLiteral("Creata_da"), QString::number(operatore()));
    if (!checkRequired()) return;
    Main::ErrOnSave = false;
    if (id_ != 0) fields->setItem(QStringLiteral("DOWNLOAD"), QStringLiteral("1"));

    const bool free =
        DAL::VerificaDisponibilitaDipendente(Data_Pianificata->date(), Ora_Pianificata->time(),
                                             Tempo_Stimato->time(), Employee_Id->GetValue(), id_,
                                             DAL::SingleEntry::Compared);
    if (free || Ui::MsgBox(QStringLiteral("L'attività che si sta inserendo è in conflitto con altre attivita "
                                          "continuare"),
                           Ui::Buttons::YesNo, QStringLiteral("Attività Sovrapposte")) == Ui::Answer::Yes) {
      if (!writeLocked(*fields)) return;
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    Main::ErrOnSave = true;
    return;
  }
  afterWrite();
}

bool Attivita::writeLocked(DAL::FieldSet fields) {
  std::optional<DAL::DbError> failure;
  bool verified = false;
  qint32 id = id_;
  try {
    DAL::Transaction tx;
    if (id_ != 0) {
      const DAL::Recordset rs = DAL::OpenRecordset(
          QStringLiteral("SELECT VERIFICATA_DA FROM ACTIVITY WHERE ACTIVITY_ID=") + QString::number(id_));
      verified = !rs.Eof() && !rs.Fields(0).isNull();
      // A child keeps its stored state while its parent is not done.
      if (!verified && !CanEditState()) fields.Remove(QStringLiteral("Stato"));
    }
    if (!verified) {
      if (id_ != 0 && !DAL::StillAsLoaded(loadedRecord(table(), keyColumn()), fields.Keys())) return false;
      const QString sql = id_ == 0 ? DAL::BuildSQL(fields, DAL::sqlInsert, table())
                                   : DAL::BuildSQL(fields, DAL::sqlUpdate, table()) +
                                         QStringLiteral(" WHERE ACTIVITY_ID=") + QString::number(id_);
      failure = DAL::ExecuteSQLSilent(sql);
      if (!failure && id_ != 0 && !DAL::UpdatedARow()) return false;  // its box follows
      if (!failure) {
        if (id_ == 0) id = static_cast<qint32>(DAL::LastInsertId());
        tx.commit();
      }
    }
  } catch (const DAL::DbError &e) {
    failure = e;
  }
  // The transaction is over: the boxes may be shown.
  if (verified) {
    bloccoModifica();
    Main::ErrOnSave = true;
    return false;
  }
  if (failure) {
    Ui::showQueryError(*failure);
    Main::ErrOnSave = true;
    return false;
  }
  id_ = id;
  return true;
}

void Attivita::afterWrite() {
  CaricaPromemoria();
  SetToolbarButtons(false, false, true, true, true);
  if (!shortMode_) {
    // As a registry's save ends: the detail hidden, the list read again, and the saved activity
    // shown locked by its row. One the list leaves out (another employee's, a state not searched
    // for) leaves no detail behind that takes typing no "Salva" would write.
    finishSave();
    return;
  }
  DAL::SetFormEditMode(this, 0);
  Ui::CallByName(opener_, "Agenda_Refresh");  // an opener without it is not refreshed
  hide();
}

void Attivita::CancelEditRow() {
  hideDetail();
  if (shortMode_) hide();
}

void Attivita::Cerca() {
  QString filter = QStringLiteral(" AND a.TIPO<>'Telefonata'");
  if (const qint32 e = Dipendente->GetValue())
    filter += QStringLiteral(" AND A.EMPLOYEE_ID=") + QString::number(e);
  if (const qint32 c = Cliente->GetValue())
    filter += QStringLiteral(" AND A.CLIENTI_ID=") + QString::number(c);
  if (!Data_Ini->Value().isNull())
    filter += QStringLiteral(" AND DATA_PIANIFICATA >=") + DAL::SqlDate(Data_Ini->date());
  if (flStato->isChecked()) filter += QStringLiteral(" AND A.STATO=") + DAL::SqlString(LkStato->GetValue());
  try {
    CList1->setDefaultOrder(kOrdine);
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Attivita::pullBackScadenza() {
  if (Data_Scadenza->isChecked() && Data_Pianificata->date() < Data_Scadenza->date())
    Data_Scadenza->setValue(Data_Pianificata->date());
}

void Attivita::syncAnticipo(bool avviso) {
  if (!avviso)
    Tempo_Anticipo->setCurrentIndex(-1);
  else if (Tempo_Anticipo->currentIndex() < 0)
    Tempo_Anticipo->setCurrentIndex(0);
}

void Attivita::occupaSala() {
  WindowRegistry &registry = WindowRegistry::instance();
  QWidget *picker = registry.open(kSalaPicker);
  if (!picker) return;
  picker->setProperty("Tipo", 1);  // an activity asks
  registry.showModal(kSalaPicker);
}

void Attivita::ricorrenza() {
  // A stored activity only shown is copied as stored: there is nothing to save, nor to check.
  if (DAL::IsEditing(this) || id_ == 0) SaveRow();
  if (isEmpty(Titolo) || Employee_Id->GetValue() == 0 || id_ == 0) return;
  WindowRegistry &registry = WindowRegistry::instance();
  QWidget *ricorrenze = registry.open(kRicorrenze);
  if (!ricorrenze) return;
  ricorrenze->setProperty("Activity_id", id_);
  registry.showModal(kRicorrenze);
}

bool Attivita::eventFilter(QObject *watched, QEvent *event) {
  // Enter in the description starts a new line rather than a search.
  if (watched == Descrizione_Estesa) {
    if (event->type() == QEvent::FocusIn) Search->setDefault(false);
    if (event->type() == QEvent::FocusOut) Search->setDefault(true);
  }
  return RegistryEditor::eventFilter(watched, event);
}

void Attivita::keyPressEvent(QKeyEvent *event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Search->isDefault() &&
      Search->isVisible()) {
    Search->click();
    return;
  }
  RegistryEditor::keyPressEvent(event);
}
