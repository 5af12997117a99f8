/*
 * The stopwatch windows: a shared detail, and the operator's window that runs one stopwatch at a
 * time. The list is loaded through loadList/refreshList, which show any query error in a box.
 * Detail reads the row of id_, fills the form and then calls the virtual SetState, tempoMostrato
 * and detailToolbar. In the operator's window, Play records the clock and either inserts a running
 * row through SaveRow or, in a transaction, pauses the other running stopwatches and starts this
 * one. avviaConteggio remembers which row runs, since when and from what stored time, so the
 * one-second timer and ferma can compute the time from the clock. After each list refresh
 * SetAllSuspend recounts the running rows, which locks the list and the window.
 */
#include "cronometri.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// The operator's list, without the operator column; loadStep restricts it to the current operator
// through the filter.
const QString kElencoCronometri = QStringLiteral(
    "SELECT Cr.Id,RV.DESCRIZIONE AS Prestazione,C.RAGIONE_SOCIALE AS Cliente,Cr.Stato "
    "FROM RAPPORTINI_VOCI AS RV INNER JOIN (EMPLOYEE AS E INNER JOIN (CLIENTI AS C INNER JOIN "
    "Cronometri AS Cr ON C.CLIENTI_ID = Cr.Cliente) ON E.EMPLOYEE_ID = Cr.Operatore) "
    "ON RV.RAPPORTINI_VOCI_ID = Cr.Prestazione");

const QString kAttivoTitolo = QStringLiteral("Cronometro \"Attivo\" ");

// upper must be given in capitals: " pausa" matches "PAUSA".
bool isState(const QString &state, const char *upper) {
  return state.trimmed().toUpper() == QLatin1String(upper);
}

// A time of day with its seconds, as a text the database reads into a time column.
QString tempoLiterale(const QTime &t) { return DAL::SqlString(t.toString(QStringLiteral("HH:mm:ss"))); }

}  // namespace

// ---- The shared detail ----------------------------------------------------------------------

CronometriDettaglio::CronometriDettaglio(const QString &name, const QString &caption) {
  setObjectName(name);
  setWindowTitle(caption);

  CList1 = new CList(this);
  CList1->setObjectName(QStringLiteral("CList1"));
  Forms::make(this, {Dettaglio, "Dettaglio", Forms::Caption("Controllo")});
  // One column: client, item and time stacked.
  Forms::Grid grid(Dettaglio, 1);
  grid.add({
      {Cliente, "Cliente", "Cliente:"},
      {Prestazione, "Prestazione", "Prestazione:"},
      {Tempo_Impiegato, "Tempo_Impiegato", "Tempo Impiegato:"},
  });
  Cliente->setTabella(QStringLiteral("CLIENTI"));
  Prestazione->setTabella(QStringLiteral("PRESTAZIONI_ORARIE"));
  Tempo_Impiegato->setFormat(DTPicker::dtpCustom);
  Tempo_Impiegato->setCustomFormat(QStringLiteral("HH:mm:ss"));

  // The label takes the picker's place while a stored stopwatch is shown.
  lblTempo = new QLabel(Dettaglio);
  lblTempo->setObjectName(QStringLiteral("lblTempo"));
  // Doubled, bold text for the running time.
  QFont big = lblTempo->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  lblTempo->setFont(big);
  int row = 0, column = 0, rows = 0, columns = 0;
  // Puts the label in the picker's own cell: Detail shows the label and hides the picker, NewRow
  // does the reverse.
  grid.layout()->getItemPosition(grid.layout()->indexOf(Tempo_Impiegato), &row, &column, &rows, &columns);
  grid.layout()->addWidget(lblTempo, row, column);

  // Kept as a member so that Cronometri can insert its play, pause and stop buttons ahead of
  // these.
  buttons_ = new QHBoxLayout;
  Forms::make(Dettaglio, {btnRap, "btnRap", Forms::Caption("Rapportino")});
  Forms::make(Dettaglio, {btnDel, "btnDel", Forms::Caption("Elimina ")});
  buttons_->addStretch();
  buttons_->addWidget(btnRap);
  buttons_->addWidget(btnDel);
  grid.addRow(buttons_);
  connect(btnRap, &QPushButton::clicked, this, &CronometriDettaglio::Rapportino);
  connect(btnDel, &QPushButton::clicked, this, &CronometriDettaglio::Elimina);

  auto *layout = new QVBoxLayout(this);
  // Stretch 1: the list takes the extra height, the detail keeps its own.
  layout->addWidget(CList1, 1);
  layout->addWidget(Dettaglio);
  resize(520, 440);
}

// Hours without a leading zero, e.g. 1:05:09, unlike the HH:mm:ss of the picker and of the SQL
// text.
QString CronometriDettaglio::testoTempo(const QTime &t) { return t.toString(QStringLiteral("H:mm:ss")); }

// The base query is set before the filter runs; after a query error the box is shown and nothing
// is rethrown.
void CronometriDettaglio::loadList(const QString &query, const QString &filter) {
  CList1->setBaseQuery(query);
  try {
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void CronometriDettaglio::refreshList() {
  try {
    CList1->Refresh();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void CronometriDettaglio::CancelEditRow() { Dettaglio->hide(); }

QTime CronometriDettaglio::tempoMostrato() const { return Tempo_Impiegato->time(); }

void CronometriDettaglio::Detail(int id) {
  Dettaglio->show();
  DAL::SetFormEditMode(this, 0);
  // Stored in id_, which Elimina, Rapportino and the running-time checks all read afterwards.
  id_ = id != 0 ? id : CList1->RecordID();
  DAL::Recordset rs;
  try {
    rs = DAL::OpenRecordset(QStringLiteral("SELECT * FROM Cronometri WHERE Id=") + QString::number(id_));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  // No row for the id: the user is told, and the list is reloaded without it.
  if (rs.Eof()) {
    Ui::MsgBox(QStringLiteral("Il cronometro selezionato è stato eliminato dall'amministratore del sistema"),
               Ui::Buttons::Ok, QStringLiteral("Cronometro Eliminato"), Ui::Icon::Critical);
    refreshList();
    DAL::SetFormEditMode(this, 0);
    return;
  }
  DAL::RecordToForm(this, rs);
  // SetState comes after the form is filled; the label is set after it, so it shows the stored or
  // running time rather than the zero SetState writes for "Stop".
  SetState(rs.Fields(QStringLiteral("Stato")).toString());
  lblTempo->show();
  lblTempo->setText(testoTempo(tempoMostrato()));
  Tempo_Impiegato->hide();
  detailToolbar();
  // The list marks the stopwatch shown, so that a later Detail without id finds it again.
  const int position = CList1->IndexOf(id_);
  if (position > 0 && CList1->SelIndex() != position) CList1->setSelIndex(position);
}

void CronometriDettaglio::Rapportino() {
  // The time-report window belongs to the same subsystem but is reached by name, as its other
  // openers reach it; without it (or without the right to open it) nothing happens.
  // Nothing follows: a "No" has brought the report being typed forward as it is.
  static_cast<void>(Ui::OpenRecord(WindowRegistry::instance().open(QStringLiteral("Rapportini")),
                                   "NewFromCronometro", id_));
}

// A true result from ExecuteSQL is treated as failure throughout: the list and the detail then
// stay as they are.
void CronometriDettaglio::Elimina() {
  if (Ui::MsgBox(QStringLiteral("Eliminare il cronometro selezionato"), Ui::Buttons::YesNo,
                 QStringLiteral("Conferma Eliminazione"), Ui::Icon::Question) != Ui::Answer::Yes)
    return;
  if (DAL::ExecuteSQL(QStringLiteral("DELETE FROM CRONOMETRI WHERE ID=") + QString::number(id_))) return;
  refreshList();
  Dettaglio->hide();
}

// ---- The operator's stopwatches -------------------------------------------------------------

Cronometri::Cronometri()
    : CronometriDettaglio(QStringLiteral("Cronometri"), QStringLiteral("Cronometri Postazione")) {
  // References to the members, so each button the loop creates lands in btnPlay, btnPause or
  // btnStop.
  const struct {
    QPushButton *&button;
    const char *name;
    QStyle::StandardPixmap icon;
    const char *tip;
  } pictures[] = {
      {btnPlay, "btnPlay", QStyle::SP_MediaPlay, "Avvia"},
      {btnPause, "btnPause", QStyle::SP_MediaPause, "Pausa"},
      {btnStop, "btnStop", QStyle::SP_MediaStop, "Arresta"},
  };
  int position = 0;
  for (const auto &p : pictures) {
    Forms::make(Dettaglio, {p.button, QString::fromLatin1(p.name)});
    p.button->setIcon(style()->standardIcon(p.icon));
    p.button->setIconSize({32, 32});
    p.button->setToolTip(QString::fromUtf8(p.tip));
    // Positions 0, 1 and 2 place the three before the stretch, ahead of Rapportino and Elimina.
    buttons_->insertWidget(position++, p.button);
  }
  connect(btnPlay, &QPushButton::clicked, this, &Cronometri::Play);
  connect(btnPause, &QPushButton::clicked, this, &Cronometri::Pause);
  connect(btnStop, &QPushButton::clicked, this, &Cronometri::Stop);

  // Ticks every second into T_Timer; only avviaConteggio starts it.
  T = new QTimer(this);
  T->setObjectName(QStringLiteral("T"));
  T->setInterval(1000);
  connect(T, &QTimer::timeout, this, &Cronometri::T_Timer);
  // Every refresh of the list recounts the running stopwatches.
  connect(CList1, &CList::AfterRefresh, this, &Cronometri::SetAllSuspend);
}

QString Cronometri::operatore() const {
  return QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt());
}

void Cronometri::SetAllSuspend() {
  // On a query error allSuspended_ and the flags keep their previous values.
  qint64 running = 0;
  try {
    running = DAL::OpenRecordset(
                  QStringLiteral("SELECT Count(*) From Cronometri Where STATO='Attivo' And Operatore=") +
                  operatore())
                  .Fields(0)
                  .toLongLong();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  allSuspended_ = running == 0;
  Main::Cronometro_Attivo = !allSuspended_;
  // The list is locked while one runs; CancelEditRow reads this lock.
  CList1->ListView()->setEnabled(allSuspended_);
}

void Cronometri::loadStep() {
  // Counted before loading, so allSuspended_ tells whether a stopwatch was left running.
  SetAllSuspend();
  loadList(kElencoCronometri,
           QStringLiteral(" AND OPERATORE=") + operatore() + QStringLiteral(" And cr.Stato<>'Chiuso'"));
  // The picker starts from zero, with nothing shown.
  Tempo_Impiegato->setValue(QTime(0, 0));
  id_ = 0;
  // A stopwatch left running by an earlier run (or another workstation) is paused with the
  // time it stored last: its START_TIME has no date, so the time since then is unknown.
  if (!allSuspended_ &&
      !DAL::ExecuteSQL(
          QStringLiteral("UPDATE CRONOMETRI SET STATO='Pausa' WHERE STATO='Attivo' And Operatore=") +
          operatore()))
    refreshList();
  Dettaglio->hide();
  HideButtons();
}

bool Cronometri::queryUnload() {
  // Returning false keeps the window open while a stopwatch runs.
  if (allSuspended_) return true;
  Ui::MsgBox(QStringLiteral("Impossibile chiudere la finestra in presenza di cronometri \"Attivi\" "),
             Ui::Buttons::Ok, kAttivoTitolo, Ui::Icon::Critical);
  return false;
}

void Cronometri::HideButtons() {
  for (QPushButton *b : {btnPlay, btnPause, btnStop}) b->hide();
}

void Cronometri::ShowButtons() {
  for (QPushButton *b : {btnPlay, btnPause, btnStop}) b->show();
}

void Cronometri::SetState(const QString &state) {
  // Sets the three run buttons at once; "Chiuso" and "Annullato" hide them but leave Rapportino
  // and Elimina as they were.
  const auto buttons = [this](bool play, bool pause, bool stop) {
    btnPlay->setVisible(play);
    btnPause->setVisible(pause);
    btnStop->setVisible(stop);
  };
  if (isState(state, "ATTIVO")) {
    buttons(false, true, true);
    btnRap->hide();
    btnDel->hide();
  } else if (isState(state, "PAUSA")) {
    buttons(true, false, true);
    btnRap->hide();
    btnDel->hide();
  } else if (isState(state, "STOP")) {
    buttons(true, false, false);
    btnRap->show();
    btnDel->show();
    lblTempo->setText(testoTempo(QTime(0, 0)));
  } else if (isState(state, "CHIUSO") || isState(state, "ANNULLATO")) {
    buttons(false, false, false);
  }
  stato_ = state;
}

void Cronometri::detailToolbar() { SetToolbarButtons(false, true, true, true, true); }

QTime Cronometri::tempoCorrente() const {
  // A clock set back yields 0 rather than a negative span; the sum wraps within a day: a stored
  // 3600 s plus 90 s gives 3690 s, shown as 1:01:30.
  const qint64 since = std::max<qint64>(0, runningSince_.secsTo(Clock::now()));
  return QTime(0, 0).addSecs(static_cast<int>((runningBase_ + since) % 86400));
}

QTime Cronometri::tempoMostrato() const {
  // The clock's time only for the stopwatch this window counts, and only while that one is shown;
  // otherwise the time read from its row.
  return runningId_ != 0 && runningId_ == id_ ? tempoCorrente() : CronometriDettaglio::tempoMostrato();
}

bool Cronometri::NewRow() {
  if (!allSuspended_) {
    Ui::MsgBox(QStringLiteral("Per inserire nuovi cronometri mettere in pausa il cronometro 'Attivo'"),
               Ui::Buttons::Ok, kAttivoTitolo, Ui::Icon::Critical);
    return false;
  }
  id_ = 0;
  Dettaglio->show();
  DAL::SetFormEditMode(this, 1);
  Tempo_Impiegato->setValue(QTime(0, 0));
  Tempo_Impiegato->show();  // a starting time may be entered
  HideButtons();
  btnPlay->show();
  // A new stopwatch has nothing to turn into a report or to delete yet.
  btnRap->hide();
  btnDel->hide();
  lblTempo->hide();
  // Stored as stopped unless Play follows; an empty startTime_ makes SaveRow write
  // TimeSerial(0,0,0).
  stato_ = QStringLiteral("Stop");
  startTime_.clear();
  Cliente->setFocus();
  return true;
}

QString Cronometri::pausaConteggio() const {
  // Counting none, it returns an empty statement; with runningId_ 7 it writes the counted time as
  // an HH:mm:ss text into row 7 and pauses it.
  if (runningId_ == 0) return {};
  return QStringLiteral("UPDATE CRONOMETRI SET STATO='Pausa',TEMPO_IMPIEGATO=") +
         tempoLiterale(tempoCorrente()) + QStringLiteral(" WHERE ID=") + QString::number(runningId_);
}

void Cronometri::avviaConteggio(qint32 id) {
  runningId_ = id;
  // startedAt_ is set by Play just before; the stored time is added to it, and if the read fails
  // the count starts from 0 but still runs.
  runningSince_ = startedAt_;
  runningBase_ = 0;
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT TEMPO_IMPIEGATO FROM CRONOMETRI WHERE ID=") + QString::number(id));
    if (!rs.Eof()) runningBase_ = QTime(0, 0).secsTo(rs.Fields(0).toTime());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  T->start();
}

void Cronometri::SaveRow() {
  // A value of 0 means nothing was picked; stato_ is reset because Play sets "Attivo" before
  // calling here.
  if (Cliente->GetValue() == 0 || Prestazione->GetValue() == 0) {
    // A refused Play started nothing: a later "Salva" stores a stopwatch never started.
    stato_ = QStringLiteral("Stop");
    startTime_.clear();
    Ui::MsgBox(QStringLiteral("I Campi \"Cliente\" e \"Prestazione\" sono Obbligatori"), Ui::Buttons::Ok,
               QStringLiteral("Campi Obbligatori"), Ui::Icon::Critical);
    Main::ErrOnSave = true;
    SetToolbarButtons(true, true, false, false, true);
    btnPlay->show();
    return;
  }
  // Empty when the form cannot be read; its warning has already been shown.
  auto fields = DAL::FormToDictionaryOrWarn(this);
  if (!fields) return;
  fields->setItem(QStringLiteral("Operatore"), operatore());
  fields->setItem(QStringLiteral("Stato"), DAL::SqlString(stato_));
  // Start_Time goes in as an unquoted expression, while Stato is quoted by SqlString.
  fields->setItem(QStringLiteral("Start_Time"),
                  startTime_.isEmpty() ? QStringLiteral("TimeSerial(0,0,0)") : startTime_);

  // A stopwatch started new pauses the running one, in the same transaction as its insert; the
  // one this window counts keeps the time it counted.
  const bool avvio = isState(stato_, "ATTIVO");
  std::optional<qint32> id;
  try {
    // Every early return leaves t uncommitted.
    DAL::Transaction t;
    if (avvio && !pausaAltri(QStringLiteral("UPDATE CRONOMETRI SET STATO='Pausa' WHERE OPERATORE=") +
                             operatore() + QStringLiteral(" AND STATO='Attivo'"))) {
      Main::ErrOnSave = true;
      return;
    }
    id = DAL::WriteRecord(*fields, QStringLiteral("CRONOMETRI"), QStringLiteral("ID"), id_);
    if (!id) return;  // box shown, ErrOnSave set; the detail stays as typed
    t.commit();
  } catch (const DAL::DbError &e) {  // undone whole: the detail stays as typed
    Ui::showQueryError(e);
    Main::ErrOnSave = true;
    return;
  }
  id_ = *id;
  // The count moves to the new row only after the commit.
  if (avvio) avviaConteggio(id_);
  refreshList();
  SetAllSuspend();
  // Nothing running: the detail closes. Otherwise it shows the running one, either the one just
  // started or the one found by the query.
  if (allSuspended_) {
    Dettaglio->hide();
    HideButtons();
    return;
  }
  qint32 shown = avvio ? id_ : 0;
  if (shown == 0) {
    try {
      const DAL::Recordset rs = DAL::OpenRecordset(
          QStringLiteral("SELECT ID FROM CRONOMETRI WHERE STATO='Attivo' And Operatore=") + operatore());
      if (!rs.Eof()) shown = rs.Fields(0).toInt();
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
      return;
    }
  }
  Detail(shown);
}

bool Cronometri::pausaAltri(const QString &sql) {
  const QString conteggio = pausaConteggio();
  // The counted stopwatch is written with its time first; the blanket pause after it sets the
  // state only.
  if (!conteggio.isEmpty() && DAL::ExecuteSQL(conteggio)) return false;
  return !DAL::ExecuteSQL(sql);  // the count moves to the new one after the commit
}

void Cronometri::Play() {
  startedAt_ = Clock::now();
  const QTime t = startedAt_.time();
  // A start at 14:05:09 gives "TimeSerial(14,5,9)".
  startTime_ = QStringLiteral("TimeSerial(%1,%2,%3)").arg(t.hour()).arg(t.minute()).arg(t.second());
  // A row not yet stored is inserted already running through SaveRow.
  if (id_ == 0) {
    stato_ = QStringLiteral("Attivo");
    SaveRow();  // inserts it running, or refuses it
    return;
  }
  try {
    DAL::Transaction tr;
    if (!pausaAltri(QStringLiteral("UPDATE CRONOMETRI SET STATO='Pausa' Where Operatore=") + operatore() +
                    QStringLiteral(" AND stato='Attivo'")))
      return;
    // One deleted meanwhile is not counted: its box says so.
    if (!DAL::ExecuteOnRecord(QStringLiteral("UPDATE CRONOMETRI SET START_TIME=") + startTime_ +
                              QStringLiteral(", STATO='Attivo' Where Id=") + QString::number(id_)))
      return;
    tr.commit();
  } catch (const DAL::DbError &e) {  // nothing started, nothing paused
    Ui::showQueryError(e);
    return;
  }
  // Set only after the commit, so a failed start leaves the window's state unchanged.
  stato_ = QStringLiteral("Attivo");
  avviaConteggio(id_);
  refreshList();
  Detail(id_);
}

bool Cronometri::ferma(const QString &stato) {
  // Stopped first, so no tick changes the shown time while it is written.
  T->stop();
  const bool contato = runningId_ != 0 && runningId_ == id_;
  // The clock's time for the counted stopwatch, otherwise the picker's.
  const QTime tempo = contato ? tempoCorrente() : Tempo_Impiegato->time();
  if (DAL::ExecuteSQL(QStringLiteral("UPDATE CRONOMETRI SET STATO='") + stato +
                      QStringLiteral("',TEMPO_IMPIEGATO=") + tempoLiterale(tempo) +
                      QStringLiteral(" WHERE ID=") + QString::number(id_))) {
    if (runningId_ != 0) T->start();  // not written: it goes on counting
    return false;
  }
  if (!DAL::UpdatedARow()) {  // deleted meanwhile: its box says so, and nothing is left to count
    if (contato) runningId_ = 0;
    refreshList();
    Dettaglio->hide();
    return false;
  }
  // Counting ends only once the row is written.
  if (contato) runningId_ = 0;
  return true;
}

void Cronometri::Pause() {
  if (!ferma(QStringLiteral("Pausa"))) return;
  refreshList();
  SetState(QStringLiteral("Pausa"));
  Detail(id_);
}

void Cronometri::Stop() {
  if (!ferma(QStringLiteral("Stop"))) return;
  refreshList();
  // Detail then reads the stored "Stop" and shows the time just written.
  stato_ = QStringLiteral("Stop");
  Detail(id_);
  if (Ui::MsgBox(QStringLiteral("Cronometro arrestato,si desidera inserire il relativo rapportino?"),
                 Ui::Buttons::YesNo, QStringLiteral("Arresto Cronometro"),
                 Ui::Icon::Question) == Ui::Answer::Yes)
    Rapportino();
}

void Cronometri::T_Timer() {
  // Ticks update nothing unless the shown stopwatch is the running one this window counts.
  if (!isState(stato_, "ATTIVO") || runningId_ == 0 || runningId_ != id_) return;
  const QTime t = tempoCorrente();
  Tempo_Impiegato->setValue(t);
  lblTempo->setText(testoTempo(t));
}

void Cronometri::CancelEditRow() {
  Dettaglio->hide();
  // While a stopwatch runs the list is locked on it: it stays shown.
  if (!CList1->ListView()->isEnabled()) Detail();
}
