/*
 * Holds the meeting windows and a detail part that they share. Sale_Riunioni edits the rooms.
 * RiunioneDettaglio builds the meeting fields and loads a meeting together with its room and its
 * participants, and both Riunioni and Riunioni_Da_Agenda use it. Riunioni lets only the meeting's
 * stored creator change or cancel it; each save and cancellation runs in a transaction that
 * commits only at its last step. Riunioni_Da_Agenda shows one meeting and stores only the
 * operator's own confirmation. The room and participant pickers are opened through WindowRegistry
 * by name and read id_ from their "Riunioni_Id" property.
 */
#include "riunioni.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "riunionipicker.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// The registry names of the two picker windows, used both to open them and to find an existing
// one.
const QString kPartecipanti = QStringLiteral("Riunioni_Partecipanti");
const QString kSale = QStringLiteral("Selezione_Sala_Riunioni");

// The current operator's Employee_Id; it is compared with CREATA_DA and becomes the sender of
// cancellation news.
qint32 operatore() { return OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt(); }

// Also found inside the save's transaction: the box waits for its end.
void erroreProtezione() {
  DAL::AfterTransaction([] {
    Ui::MsgBox(QStringLiteral("Impossibile modificare questa riunione"), Ui::Buttons::Ok,
               QStringLiteral("Errore di protezione"));
  });
}

// Whether the meeting's stored creator is the operator; nothing when the meeting is gone.
std::optional<bool> creatore(qint32 id) {
  // May throw the data layer's DbError, so each caller wraps it in its own catch.
  const DAL::Recordset rs = DAL::OpenRecordset(
      QStringLiteral("SELECT CREATA_DA FROM RIUNIONI WHERE RIUNIONI_ID=") + QString::number(id));
  if (rs.Eof()) return std::nullopt;
  const QVariant creatore = rs.Fields(0);
  // A null CREATA_DA counts as someone else's meeting, so nobody can edit it.
  return !creatore.isNull() && creatore.toInt() == operatore();
}

// The meeting's stored creator is the operator; false also when the meeting is gone.
bool creataDallOperatore(qint32 id) { return creatore(id).value_or(false); }

// Runs a statement of a write; false when it failed (its box shown).
bool esegui(const QString &sql) { return !DAL::ExecuteSQL(sql).has_value(); }

}  // namespace

// ---- Sale_Riunioni ---------------------------------------------------------------------------

Sale_Riunioni::Sale_Riunioni()
    : RegistryEditor(QStringLiteral("Sale_Riunioni"), QStringLiteral("Sale Riunioni"),
                     QStringLiteral("SALE_RIUNIONI"), QStringLiteral("SALE_RIUNIONI_ID")) {
  // The room registry edits two fields; Posti_Disponibili only accepts integers.
  detail({
      {Descrizione, "Descrizione", "Descrizione:"},
      {Posti_Disponibili, "Posti_Disponibili", "Posti:", Forms::Integer},
  });
  setFocusField(Descrizione);
  setPreferredSize({480, 380});
}

QString Sale_Riunioni::listQuery() const {
  // The list shows the same two columns, read from the editor's own table.
  return DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Descrizione,Posti_Disponibili")),
                       DAL::sqlSelect, table());
}

bool Sale_Riunioni::checkRequired() {
  // refuse runs only when Descrizione is empty, and its result then becomes the check's result.
  return !isEmpty(Descrizione) || refuse(QStringLiteral("Il Campo \"Descrizione\" è Obbligatorio"),
                                         QStringLiteral("Campo Obbligatorio"), Descrizione);
}

// ---- the meeting's detail --------------------------------------------------------------------

void RiunioneDettaglio::make(QWidget *dettaglio, QWidget *container) {
  // Two-column grid; each br starts a new row, so topic, timing, notes and customer/room each get
  // a line.
  Forms::Grid(dettaglio, 2)
      .add({
          {Argomento, "Argomento", "Argomento:"},
          Forms::br,
          {Data, "Data", "Data:"},
          {Ora, "Ora", "Ora:"},
          {Durata_Prevista, "Durata_Prevista", "Tempo Previsto:"},
          Forms::br,
          {Annotazioni, "Annotazioni", "Annotazioni:"},
          Forms::br,
          {Clienti_Id, "Clienti_Id", "Cliente:"},
          {Sala, "Sala", "Sala Riunioni:"},
          Forms::br,
      });
  // The participants' names take a full-width row with no caption and wrap, since the list can be
  // long.
  Forms::Grid(dettaglio, 1).addRow({Partecipanti, "Partecipanti", Forms::Caption(QString())});
  Partecipanti->setWordWrap(true);
  // Start time and expected length both hold times of day: a length of one hour is stored as
  // 01:00.
  for (DTPicker *t : {Ora, Durata_Prevista}) t->setFormat(DTPicker::dtpTime);
  Clienti_Id->setTabella(QStringLiteral("Clienti"));
  // Outside Dettaglio: the window writes the key itself, since "NULL" stands for no room.
  Sale_Riunioni_Id = new QLineEdit(container);
  // The tag marks the hidden room key as an integer for the form's field handling.
  Sale_Riunioni_Id->setObjectName(QStringLiteral("Sale_Riunioni_Id"));
  Sale_Riunioni_Id->setProperty("tag", QStringLiteral("Integer"));
  Sale_Riunioni_Id->hide();
}

// Returns whether the meeting counts as confirmed: it must have at least one participant and every
// CONFERMATO must be true. With answers 1,1,0 the result is false, and with no participants it is
// false too.
bool RiunioneDettaglio::carica(QWidget *window, qint32 id) {
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT R.*,IIF(IsNull(S.DESCRIZIONE),'Nessuna sala',S.Descrizione) AS SALA "
                       "FROM RIUNIONI AS R LEFT OUTER JOIN SALE_RIUNIONI AS S ON "
                       "R.SALE_RIUNIONI_ID = S.SALE_RIUNIONI_ID WHERE Riunioni_Id=") +
        QString::number(id));
    // The form is filled before the Eof check, so a missing meeting still passes through
    // RecordToForm.
    DAL::RecordToForm(window, rs);
    // The names are cleared before the Eof check, so a vanished meeting shows no stale
    // participants.
    Partecipanti->clear();
    if (rs.Eof()) {
      Sala->clear();
      Sale_Riunioni_Id->clear();
      return false;
    }
    // SALA is the computed column that reads "Nessuna sala" when the join found no room.
    Sala->setText(DAL::NullToStr(rs.Fields(QStringLiteral("SALA")), DAL::vbString));
    const QVariant sala = rs.Fields(QStringLiteral("SALE_RIUNIONI_ID"));
    // A null room key leaves the hidden field empty, which the save turns into no room.
    Sale_Riunioni_Id->setText(sala.isNull() ? QString() : QString::number(sala.toLongLong()));

    DAL::Recordset p = DAL::OpenRecordset(
        QStringLiteral("SELECT NOME,COGNOME,CONFERMATO FROM EMPLOYEE E "
                       "INNER JOIN RIUNIONI_EMPLOYEE_RT RT ON E.EMPLOYEE_ID=RT.EMPLOYEE_ID "
                       "WHERE RT.RIUNIONI_ID= ") +
        QString::number(id) + QStringLiteral(" ORDER BY E.COGNOME,E.NOME "));
    // Starts true only when there is a participant; the loop then ANDs in each answer.
    bool confermata = !p.Eof();
    QList<std::pair<QString, QString>> nomiCognomi;
    for (; !p.Eof(); p.MoveNext()) {
      nomiCognomi.append(
          {DAL::NullToStr(p.Fields(0), DAL::vbString), DAL::NullToStr(p.Fields(1), DAL::vbString)});
      confermata = confermata && p.Fields(2).toBool();
    }
    Partecipanti->setText(testoPartecipanti(nomiCognomi));
    return confermata;
  } catch (const DAL::DbError &e) {
    // The error box stands for the result, and false makes the callers show "No".
    Ui::showQueryError(e);
    return false;
  }
}

// ---- Riunioni --------------------------------------------------------------------------------

Riunioni::Riunioni()
    : RegistryEditor(QStringLiteral("Riunioni"), QStringLiteral("Riunioni"), QStringLiteral("RIUNIONI"),
                     QStringLiteral("RIUNIONI_ID")) {
  setPreferredSize({640, 560});
  // The shared detail goes into Dettaglio; the hidden room key goes into MainContainer.
  make(Dettaglio, MainContainer);
  Forms::Grid(Dettaglio, 2)
      .add({
          {Confermata, "Confermata", "Confermata:"},
      });
  Forms::Grid(Dettaglio, 1)
      .addRow(
          Forms::buttonRow(Dettaglio, {{Command1, "Command1", Forms::Caption("Occupa Sala Riunioni")},
                                       {Command2, "Command2", Forms::Caption("Partecipanti")},
                                       {Annullamento, "Annullamento", Forms::Caption("Annulla Riunione")}}));
  // Hidden holder for the creator's key, filled with the operator just before a save so that
  // collectFields reads it.
  Creata_Da = new QLineEdit(MainContainer);
  Creata_Da->setObjectName(QStringLiteral("Creata_Da"));
  Creata_Da->setProperty("tag", QStringLiteral("Integer"));
  Creata_Da->hide();
  setFocusField(Argomento);
  // All three buttons stay off until a new row or an edit by the creator turns them on.
  abilitaComandi(false, false, false);

  connectSave(Command1, this, [this] { occupaSala(); });
  connectSave(Command2, this, [this] { scegliPartecipanti(); });
  connect(Annullamento, &QPushButton::clicked, this, &Riunioni::annullaRiunione);
}

QString Riunioni::listQuery() const {
  // The outer join keeps meetings that have no room, with a null SALA.
  return QStringLiteral(
      "SELECT R.RIUNIONI_ID AS ID,R.ARGOMENTO, R.DATA, R.ORA, R.DURATA_PREVISTA, S.DESCRIZIONE AS SALA "
      "FROM RIUNIONI AS R LEFT OUTER JOIN SALE_RIUNIONI AS S ON R.SALE_RIUNIONI_ID = S.SALE_RIUNIONI_ID ");
}

bool Riunioni::checkRequired() {
  return !isEmpty(Argomento) || refuse(QStringLiteral("Il Campo \"Argomento\" è Obbligatorio"),
                                       QStringLiteral("Campo Obbligatorio"), Argomento);
}

void Riunioni::abilitaComandi(bool sala, bool partecipanti, bool annulla) {
  Command1->setEnabled(sala);
  Command2->setEnabled(partecipanti);
  Annullamento->setEnabled(annulla);
}

void Riunioni::mostra(qint32 id) {
  // Mode 0 shows the meeting read-only; Creata_Da is cleared because this path never loads it.
  DAL::SetFormEditMode(this, 0);
  Creata_Da->clear();
  Confermata->setText(carica(this, id) ? QStringLiteral("Si") : QStringLiteral("No"));
}

void Riunioni::Detail() {
  // With no row selected the base editor handles it.
  if (CList1->RecordID() == 0) return RegistryEditor::Detail();  // no meeting shown
  Dettaglio->show();
  // id_ is set before loading, because the pickers and the cancellation read it.
  id_ = CList1->RecordID();
  abilitaComandi(false, false, false);
  mostra(id_);
}

void Riunioni::NewRow() {
  // id_ 0 sends the next save down the insert branch and makes cancellation do nothing.
  id_ = 0;
  Dettaglio->show();
  DAL::SetFormEditMode(this, 1);
  Sala->clear();
  Partecipanti->clear();
  Confermata->clear();  // nothing to confirm before the first save
  Sale_Riunioni_Id->clear();
  Creata_Da->clear();
  // Room and participants can be chosen; cancelling is off because nothing is stored yet.
  abilitaComandi(true, true, false);
  Durata_Prevista->setValue(QTime(1, 0));
  // The participant picker may still hold a list from an earlier new meeting, so it is emptied
  // here.
  if (auto *picker =
          qobject_cast<Riunioni_Partecipanti *>(WindowRegistry::instance().existing(kPartecipanti)))
    picker->ClearTempEmpList();
  Argomento->setFocus();
}

bool Riunioni::EditRow() {
  const qint32 id = CList1->RecordID();
  if (id == 0) return false;
  id_ = id;
  Dettaglio->show();
  abilitaComandi(false, false, false);
  bool creatore = false;
  try {
    // On a query error creatore stays false, so the meeting is shown read-only with the protection
    // box.
    creatore = creataDallOperatore(id_);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  if (!creatore) {
    mostra(id_);
    erroreProtezione();
    return true;  // the toolbar goes on as after any "Modifica"; the save checks again
  }
  DAL::SetFormEditMode(this, 1);
  const bool confermata = carica(this, id_);
  Confermata->setText(confermata ? QStringLiteral("Si") : QStringLiteral("No"));
  editingToolbar();
  // Only the creator reaches this point, and only here are all three buttons turned on.
  abilitaComandi(true, true, true);
  Argomento->setFocus();
  return true;
}

bool Riunioni::scriviRiunione(const DAL::FieldSet &fields) {
  // Only tx.commit() at the end makes the writes stand; each early return leaves without
  // committing.
  DAL::Transaction tx;
  // Room and participants are checked again here, against what other desks stored meanwhile.
  const qint32 sala = fields.Item(QStringLiteral("Sale_Riunioni_Id")).toInt();  // "NULL": 0
  // prenotaRiunione returns the clashes as text; an empty text means the booking may go ahead.
  const auto prenota = [&](qint32 salaDaPrenotare, const QList<qint32> &partecipanti) {
    const QString conflitti = prenotaRiunione(id_, Data->date(), Ora->time(), Durata_Prevista->time(),
                                              salaDaPrenotare, partecipanti);
    if (conflitti.isEmpty()) return true;
    rifiutaPrenotazione(conflitti);
    return false;
  };
  // Existing meeting: the creator, the unchanged stored row and the clashes are all checked before
  // anything is written.
  if (id_ != 0) {
    std::optional<bool> suo;
    try {
      suo = creatore(id_);
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
      return false;
    }
    if (!suo) {  // deleted meanwhile
      DAL::ShowRecordDeleted();
      return false;
    }
    if (!*suo) {
      erroreProtezione();
      return false;
    }
    if (!DAL::StillAsLoaded(loadedRecord(QStringLiteral("RIUNIONI"), QStringLiteral("RIUNIONI_ID")), fields.Keys()))
      return false;
    const QString id = QString::number(id_);
    const DAL::Recordset stored = DAL::OpenRecordset(
        QStringLiteral("SELECT DATA,ORA,DURATA_PREVISTA,SALE_RIUNIONI_ID FROM RIUNIONI WHERE RIUNIONI_ID=") + id);
    // moved is true when the stored day, start or length differs from the form. A meeting taken
    // from 10:00 to 11:00 is moved.
    const bool moved = !stored.Eof() && (stored.Fields(0).toDate() != Data->date() ||
                                         stored.Fields(1).toTime() != Ora->time() ||
                                         stored.Fields(2).toTime() != Durata_Prevista->time());
    // A save that books nothing anew (same time, same room) is not held up by an old clash.
    const bool nuovaSala = moved || stored.Eof() || stored.Fields(3).toInt() != sala;
    QList<qint32> partecipanti;
    // Only a moved meeting rechecks its stored participants, since their time changes.
    if (moved) {
      DAL::Recordset rs = DAL::OpenRecordset(
          QStringLiteral("SELECT EMPLOYEE_ID FROM RIUNIONI_EMPLOYEE_RT WHERE RIUNIONI_ID=") + id);
      for (; !rs.Eof(); rs.MoveNext()) partecipanti << rs.Fields(0).toInt();
    }
    // Unmoved, with the same room: room 0 and no participants are passed. Moved: the room and
    // every stored participant are checked.
    if (!prenota(nuovaSala ? sala : 0, partecipanti)) return false;
    // Each activity linked to the meeting takes the new room key, which may be the literal NULL.
    if (!esegui(QStringLiteral("UPDATE ACTIVITY SET SALE_RIUNIONI_ID=") +
                fields.Item(QStringLiteral("Sale_Riunioni_Id")) + QStringLiteral(" WHERE RIUNIONI_ID=") + id))
      return false;
    // A meeting moved in day, time or length takes its participants' entries with it; entries
    // of a meeting saved unmoved keep what their owners changed in them.
    if (moved && !esegui(QStringLiteral("UPDATE ACTIVITY SET DATA_PIANIFICATA=%1,DATA_SCADENZA=%1,"
                                        "ORA_PIANIFICATA=%2,TEMPO_STIMATO=%3 WHERE RIUNIONI_ID=%4")
                             .arg(fields.Item(QStringLiteral("Data")), fields.Item(QStringLiteral("Ora")),
                                  fields.Item(QStringLiteral("Durata_Prevista")), id)))
      return false;
    // The meeting row is written last, after its activities.
    if (!DAL::ExecuteOnRecord(DAL::BuildSQL(fields, DAL::sqlUpdate, QStringLiteral("RIUNIONI")) +
                              QStringLiteral(" WHERE Riunioni_Id=") + id))
      return false;
  } else {
    // New meeting: its participants are in the picker's temporary list as strings, and there are
    // none when the picker was never opened.
    auto *picker = qobject_cast<Riunioni_Partecipanti *>(WindowRegistry::instance().existing(kPartecipanti));
    QList<qint32> partecipanti;
    if (picker && picker->tempList())
      for (const QString &e : *picker->tempList()) partecipanti << e.toInt();
    if (!prenota(sala, partecipanti)) return false;
    if (!esegui(DAL::BuildSQL(fields, DAL::sqlInsert, QStringLiteral("RIUNIONI")))) return false;
    // The new key is read right after the insert and in the same transaction, so the picker can
    // write its participants under it.
    const auto nuova = static_cast<qint32>(DAL::LastInsertId());
    if (picker && !picker->SaveFromNew(nuova)) return false;
  }
  tx.commit();
  return true;
}

void Riunioni::SaveRow() {
  // The text is set before collectFields so that the field set carries the creator.
  Creata_Da->setText(QString::number(operatore()));
  if (!checkRequired()) return;
  auto fields = collectFields();
  if (!fields) return;
  try {
    // pickedKeyLiteral may throw FieldError; then the save stops with ErrOnSave set.
    fields->setItem(QStringLiteral("Sale_Riunioni_Id"), Input::pickedKeyLiteral(Sale_Riunioni_Id));
  } catch (const DAL::FieldError &e) {
    showFieldError(e);
    Main::ErrOnSave = true;
    return;
  }
  fields->setItem(QStringLiteral("Creata_Da"), QString::number(operatore()));
  // Cleared before the write, so only a failure of scriviRiunione or a DbError sets it again.
  Main::ErrOnSave = false;
  try {
    if (!scriviRiunione(*fields)) {
      Main::ErrOnSave = true;
      return;
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    Main::ErrOnSave = true;
    return;
  }
  id_ = 0;  // as after any save: the next "Modifica" takes the list's row
  finishSave();
}

bool Riunioni::Controllo_Dati_PerFinestre() {
  // Ok means the user confirms date, time and length; Cancel stops the picker from opening.
  return Ui::MsgBox(
             QStringLiteral("Controllare che la data,l'ora e la durata della riunione sia stata indicata "
                            "correttamente"),
             Ui::Buttons::OkCancel, QStringLiteral("Controllo Dati")) == Ui::Answer::Ok;
}

void Riunioni::occupaSala() {
  if (!Controllo_Dati_PerFinestre()) return;
  WindowRegistry &registry = WindowRegistry::instance();
  // A null picker means it could not be opened, so nothing is shown.
  QWidget *picker = registry.open(kSale);
  if (!picker) return;
  picker->setProperty("Tipo", 0);  // the meetings window asks
  picker->setProperty("Riunioni_Id", id_);  // its own booking leaves the room free for it
  registry.showModal(kSale);
}

void Riunioni::scegliPartecipanti() {
  if (!Controllo_Dati_PerFinestre()) return;
  WindowRegistry &registry = WindowRegistry::instance();
  QWidget *picker = registry.open(kPartecipanti);
  if (!picker) return;
  // For a new meeting id_ is 0.
  picker->setProperty("Riunioni_Id", id_);
  registry.showModal(kPartecipanti);
}

void Riunioni::annullaRiunione() {
  // Nothing happens without a stored meeting.
  if (id_ == 0) return;
  if (Ui::MsgBox(QStringLiteral("L'operazione è irreversibile,continuare?"), Ui::Buttons::YesNo,
                 QStringLiteral("Annullamento Riunione")) != Ui::Answer::Yes)
    return;
  QString motivo;
  // A cancelled input box leaves the reason empty, which is stored as NULL.
  if (!Ui::InputBox(QStringLiteral("Inserire la motivazione dell'annullamento"),
                    QStringLiteral("Descrizione Annullamento"), motivo))
    motivo.clear();
  const QString testo = motivo.isEmpty() ? QStringLiteral("NULL") : DAL::SqlString(motivo);
  const QString oggi = DAL::SqlDate(Clock::today());
  // The values are built before the transaction, so its only reads are the creator check and the
  // participants.
  const QString oggetto = DAL::SqlString(QStringLiteral("Annullamento Riunione:") + Argomento->text());
  const QString id = QString::number(id_);
  const qint32 mittente = operatore();
  try {
    DAL::Transaction tx;
    // The creator is checked again inside the transaction, against what is stored now.
    if (!creataDallOperatore(id_)) {
      erroreProtezione();
      return;
    }
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT EMPLOYEE_ID FROM RIUNIONI_EMPLOYEE_RT WHERE RIUNIONI_ID=") + id);
    for (; !rs.Eof(); rs.MoveNext()) {
      const qint32 partecipante = rs.Fields(0).toInt();
      // Each participant gets his own news item, published and expiring today. The operator's own
      // copy has SHOWALERT 0: with participants 5 and 7 and operator 5, 5 gets 0 and 7 gets 1.
      if (!esegui(QStringLiteral("INSERT INTO NEWS(OGGETTO,TESTO,EMPLOYEE_ID,DATA_PUB,DATA_SCADENZA,MITTENTE,"
                                 "SHOWALERT) VALUES (%1,%2,%3,%4,%4,%5,%6)")
                      .arg(oggetto, testo, QString::number(partecipante), oggi, QString::number(mittente),
                           QString::number(partecipante == mittente ? 0 : 1))))
        return;
      // Read right after its insert, so the link row points at this participant's news.
      const qint64 news = DAL::LastInsertId();
      if (!esegui(QStringLiteral("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID) VALUES (%1,%2)")
                      .arg(news)
                      .arg(partecipante)))
        return;
    }
    // Links are removed first, then activities are marked "Annullata" and unlinked, and the
    // meeting is deleted last. Any failure returns without committing.
    if (!esegui(QStringLiteral("DELETE FROM RIUNIONI_EMPLOYEE_RT WHERE RIUNIONI_ID=") + id)) return;
    if (!esegui(QStringLiteral("UPDATE ACTIVITY SET STATO='Annullata',RIUNIONI_ID=NULL,DOWNLOAD=-1 WHERE RIUNIONI_ID= ") +
                id))
      return;
    if (!esegui(QStringLiteral("DELETE FROM RIUNIONI WHERE RIUNIONI_ID=") + id)) return;
    tx.commit();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  // Runs only after the commit: the list loses the row and the detail is hidden.
  refreshList();
  SetToolbarButtons(false, true, true, false, true);
  Dettaglio->hide();
}

// ---- Riunioni_Da_Agenda ----------------------------------------------------------------------

Riunioni_Da_Agenda::Riunioni_Da_Agenda() {
  setObjectName(QStringLiteral("Riunioni_Da_Agenda"));
  setWindowTitle(QStringLiteral("Riunione"));
  resize(600, 380);
  // This window builds its own container and detail, which make and the field lookups use.
  MainContainer = new QGroupBox(QStringLiteral("Dettaglio/Conferma"), this);
  MainContainer->setObjectName(QStringLiteral("MainContainer"));
  Dettaglio = new QWidget(MainContainer);
  Dettaglio->setObjectName(QStringLiteral("Dettaglio"));
  make(Dettaglio, MainContainer);
  Forms::Grid(Dettaglio, 2).add({{Confermato, "Confermato", "Conferma:"}});
  auto *frame = new QVBoxLayout(MainContainer);
  frame->addWidget(Dettaglio);
  frame->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(MainContainer);
  // The detail stays hidden until extDetail shows a meeting.
  Dettaglio->hide();
}

void Riunioni_Da_Agenda::activateStep() { ShowChildForm(this, true); }

bool Riunioni_Da_Agenda::extDetail(int riunioniId) {
  // An answer being changed comes forward as it is; another meeting only once the user lets it go.
  if (!mayReplaceRecord(riunioniId == id_)) return false;
  id_ = riunioniId;
  WindowRegistry::instance().show(objectName());
  Dettaglio->show();
  // The checkbox being enabled is what isEditing and hasUnsavedChanges take as edit mode.
  Confermato->setEnabled(false);  // a meeting is shown read-only until "Modifica"
  DAL::SetFormEditMode(this, 0);
  // carica's result is ignored here: the checkbox holds the operator's own answer, not the
  // meeting's overall state.
  carica(this, id_);
  // The operator's own answer as stored; none when he is not among the participants.
  confermaLetta_.reset();
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT CONFERMATO FROM RIUNIONI_EMPLOYEE_RT WHERE RIUNIONI_ID=%1 AND EMPLOYEE_ID=%2")
            .arg(id_)
            .arg(operatore()));
    // A read error leaves confermaLetta_ empty, so SaveRow writes nothing.
    if (!rs.Eof()) confermaLetta_ = rs.Fields(0).toBool();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  Confermato->setChecked(confermaLetta_.value_or(false));
  return true;
}

bool Riunioni_Da_Agenda::hasUnsavedChanges() {
  // True only while editing, for a participant, with the box changed. Stored 0 and now checked
  // gives true.
  return Confermato->isEnabled() && confermaLetta_ && *confermaLetta_ != Confermato->isChecked();
}

bool Riunioni_Da_Agenda::isEditing() { return Confermato->isEnabled(); }

bool Riunioni_Da_Agenda::EditRow() {
  // Enabling the box is the whole edit mode of this window.
  Confermato->setEnabled(true);
  return true;
}

void Riunioni_Da_Agenda::SaveRow() {
  // Only the operator's own change is written: a save that changed nothing leaves the stored
  // answer as it is. A non-participant's row does not exist: nothing changes.
  if (!confermaLetta_ || *confermaLetta_ == Confermato->isChecked()) {
    Confermato->setEnabled(false);
    return;
  }
  // The meeting cancelled, or the operator taken off it, meanwhile: the answer is not stored.
  if (!DAL::ExecuteOnRecord(
          QStringLiteral("UPDATE RIUNIONI_EMPLOYEE_RT SET CONFERMATO=%1 WHERE RIUNIONI_ID= %2 AND "
                         "EMPLOYEE_ID =%3")
              .arg(Confermato->isChecked() ? 1 : 0)
              .arg(id_)
              .arg(operatore())))
    return;
  // The written value becomes the new baseline, so saving again writes nothing.
  confermaLetta_ = Confermato->isChecked();
  Confermato->setEnabled(false);
}
