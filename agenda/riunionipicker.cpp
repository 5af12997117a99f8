/*
 * The participant and room pickers of the meetings windows, and the booking check their saves
 * share. Each picker rebuilds its list only on a programmatic show, reading the caller's day, time
 * and length pickers, which it finds by object name in the window registered as "Riunioni" or
 * "Attivita". A choice is written back into the caller's controls by name: the "Partecipanti"
 * label, or the "Sale_Riunioni_Id" box and "Sala" label. For a stored meeting, the participant
 * picker's "Ok" locks the meeting row, books only the newly ticked employees with prenotaRiunione,
 * then deletes and rewrites every participant row and agenda entry in one transaction. For a new
 * meeting the ticks wait in temp_ until SaveFromNew.
 */
#include "riunionipicker.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "binders/binders.h"
#include "controls/dtpicker.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "services/disponibilita.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/windowregistry.h"

namespace {

// The registry name of the meetings window. It is used both to read its pickers and to write its
// "Partecipanti" label.
const QString kRiunioni = QStringLiteral("Riunioni");

qint32 operatore() { return OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt(); }

// Turns the returned error into an exception, so several writes can run inside one try block and
// one transaction.
void esegui(const QString &sql) {
  if (auto e = DAL::ExecuteSQLSilent(sql)) throw *e;
}

// Forms::make gives the list the object name "Lista". The list is flat, allows one selected row,
// and stretches its columns across the width.
QTreeWidget *nuovaLista(QWidget *parent, const QStringList &colonne) {
  QTreeWidget *lista = nullptr;
  Forms::make(parent, {lista, "Lista"});
  lista->setColumnCount(static_cast<int>(colonne.size()));
  lista->setHeaderLabels(colonne);
  lista->setRootIsDecorated(false);
  lista->setSelectionMode(QAbstractItemView::SingleSelection);
  lista->header()->setSectionResizeMode(QHeaderView::Stretch);
  return lista;
}

// The interval a caller shows: its day, start and length pickers.
struct Intervallo {
  QDate data;
  QTime ora;
  QTime durata;
};

// A missing window or picker leaves that part null-constructed. The availability checks then
// receive a null date or time.
Intervallo intervalloDi(QWidget *window, const char *data, const char *ora, const char *durata) {
  Intervallo i;
  if (!window) return i;
  if (auto *d = window->findChild<DTPicker *>(QString::fromLatin1(data))) i.data = d->date();
  if (auto *o = window->findChild<DTPicker *>(QString::fromLatin1(ora))) i.ora = o->time();
  if (auto *t = window->findChild<DTPicker *>(QString::fromLatin1(durata))) i.durata = t->time();
  return i;
}

// Column 2's text is read back by scrivi, which compares it with "Si" to keep a participant's
// confirmation.
QString siNo(bool on) { return on ? QStringLiteral("Si") : QStringLiteral("No"); }

// The clashing entry as the refusal names it: the meeting's topic, or the activity's subject, and
// when it is.
QString descrivi(const DAL::Impegno &i) {
  // An entry from 09:30 to 10:15 reads "…, 09:30-10:15". The end is appended only when it is later
  // than the start, so an entry of length zero shows one time.
  QString quando = i.inizio.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(", ") +
                   i.inizio.time().toString(QStringLiteral("HH:mm"));
  if (i.termine > i.inizio) quando += QLatin1Char('-') + i.termine.time().toString(QStringLiteral("HH:mm"));
  // A meeting's topic is read again here. If that meeting row is gone, the entry is described as
  // an activity by its title.
  if (i.riunioneId != 0) {
    const DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT ARGOMENTO FROM RIUNIONI WHERE RIUNIONI_ID=") + QString::number(i.riunioneId));
    if (!rs.Eof())
      return QStringLiteral("riunione \"%1\" (%2)")
          .arg(DAL::NullToStr(rs.Fields(0), DAL::vbString).trimmed(), quando);
  }
  return QStringLiteral("attività \"%1\" (%2)").arg(i.titolo.trimmed(), quando);
}

// Joins the first row's trimmed, non-empty fields with spaces. For example, " X " and null give
// "X", and no row gives an empty string.
QString nomeDi(const QString &sql) {
  DAL::Recordset rs = DAL::OpenRecordset(sql);
  QStringList parti;
  if (!rs.Eof())
    for (int n = 0; n < rs.FieldCount(); ++n) parti << DAL::NullToStr(rs.Fields(n), DAL::vbString).trimmed();
  parti.removeAll(QString());
  return parti.join(QLatin1Char(' '));
}

}  // namespace

QString prenotaRiunione(qint32 riunione, const QDate &data, const QTime &ora, const QTime &durata, qint32 sala,
                        QList<qint32> partecipanti) {
  // Always in one order, so two desks holding rows never wait for each other in a ring.
  std::sort(partecipanti.begin(), partecipanti.end());
  // Duplicates are adjacent after the sort, so unique leaves each employee to be locked and
  // checked once.
  partecipanti.erase(std::unique(partecipanti.begin(), partecipanti.end()), partecipanti.end());
  // The update sets the key to itself: it changes nothing but takes the row's write lock. The room
  // is locked first, then the employees in ascending id.
  if (sala != 0)
    esegui(QStringLiteral("UPDATE SALE_RIUNIONI SET SALE_RIUNIONI_ID=SALE_RIUNIONI_ID WHERE SALE_RIUNIONI_ID=") +
           QString::number(sala));
  for (const qint32 e : partecipanti)
    esegui(QStringLiteral("UPDATE EMPLOYEE SET EMPLOYEE_ID=EMPLOYEE_ID WHERE EMPLOYEE_ID=") + QString::number(e));
  // The clash checks run only after every lock is held, so another desk booking the same rows
  // cannot change what they read until this transaction ends.
  QStringList righe;
  if (sala != 0)
    if (const auto i = DAL::ImpegnoSala(data, ora, durata, sala, riunione))
      righe << QStringLiteral("La sala \"%1\" è già occupata: %2.")
                   .arg(nomeDi(QStringLiteral("SELECT DESCRIZIONE FROM SALE_RIUNIONI WHERE SALE_RIUNIONI_ID=") +
                               QString::number(sala)),
                        descrivi(*i));
  for (const qint32 e : partecipanti)
    if (const auto i = DAL::ImpegnoDipendente(data, ora, durata, e, {0, riunione}, DAL::SingleEntry::Compared))
      righe << QStringLiteral("%1 ha già un impegno: %2.")
                   .arg(nomeDi(QStringLiteral("SELECT NOME,COGNOME FROM EMPLOYEE WHERE EMPLOYEE_ID=") +
                               QString::number(e)),
                        descrivi(*i));
  // Callers treat an empty result as "no clash".
  return righe.join(QLatin1Char('\n'));
}

void rifiutaPrenotazione(const QString &conflitti) {
  // The lambda holds its own copy of the text, because the box runs after this function has
  // returned.
  DAL::AfterTransaction([conflitti] {
    Ui::MsgBox(conflitti + QStringLiteral("\n\nLa riunione non è stata salvata: cambiare data, ora, sala o "
                                          "partecipanti."),
               Ui::Buttons::Ok, QStringLiteral("Riunione in conflitto"), Ui::Icon::Critical);
  });
}

// ---- Riunioni_Partecipanti -------------------------------------------------------------------

Riunioni_Partecipanti::Riunioni_Partecipanti() {
  setObjectName(QStringLiteral("Riunioni_Partecipanti"));
  setWindowTitle(QStringLiteral("Selezione Partecipanti"));
  setChildWindow(false);
  resize(480, 420);
  Lista = nuovaLista(this, {QStringLiteral("Cognome"), QStringLiteral("Nome"), QStringLiteral("Confermato"),
                            QStringLiteral("Disponibile")});
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Lista, 1);
  layout->addLayout(Forms::buttonRow(this, {{Command1, "Command1", Forms::Caption("Ok")},
                                            {Command2, "Command2", Forms::Caption("Annulla")}}));
  connect(Command1, &QPushButton::clicked, this, &Riunioni_Partecipanti::ok);
  // "Annulla" only hides the window. temp_ keeps the previous "Ok" and the ticks stay until the
  // next programmatic show rebuilds the list.
  connect(Command2, &QPushButton::clicked, this, &QWidget::hide);
}

void Riunioni_Partecipanti::showEvent(QShowEvent *event) {
  Ui::Form::showEvent(event);
  // A spontaneous show, such as the window system restoring the window, keeps the ticks in
  // progress.
  if (!event->spontaneous()) Refresh_List();
}

void Riunioni_Partecipanti::closeEvent(QCloseEvent *event) {
  // Closing becomes a hide, so the window and temp_ survive for the next opening and for
  // SaveFromNew.
  event->ignore();
  hide();
}

void Riunioni_Partecipanti::inserisciPartecipante(qint32 meeting, qint32 employee, bool confermato) {
  esegui(QStringLiteral(
             "INSERT INTO RIUNIONI_EMPLOYEE_RT (RIUNIONI_ID,EMPLOYEE_ID,CONFERMATO) VALUES ( %1,%2,%3 )")
             .arg(meeting)
             .arg(employee)
             .arg(confermato ? 1 : 0));
}

// The entry is copied from the meeting row by INSERT…SELECT. Its day serves as both planned and
// due date, and its length as the estimated time. If the meeting row is missing, nothing is
// inserted.
void Riunioni_Partecipanti::creaAttivita(qint32 meeting, qint32 employee, qint32 operatore) {
  esegui(QStringLiteral(
             "INSERT INTO ACTIVITY (RIUNIONI_ID,TITOLO, DESCRIZIONE_ESTESA, DATA_CREAZIONE, "
             "DATA_PIANIFICATA, ORA_PIANIFICATA,DATA_SCADENZA, EMPLOYEE_ID, STATO, TEMPO_STIMATO, TIPO, "
             "CREATA_DA,CLIENTI_ID,SALE_RIUNIONI_ID ) SELECT RIUNIONI_ID,'Riunione:' & Argomento,"
             "Annotazioni,%1,Data,Ora,Data,%2,'Pianificata',DURATA_PREVISTA,'Riunione',%3,CLIENTI_ID,"
             "SALE_RIUNIONI_ID FROM RIUNIONI WHERE RIUNIONI_ID=%4")
             .arg(DAL::SqlDate(Clock::today()))
             .arg(employee)
             .arg(operatore)
             .arg(meeting));
}

bool Riunioni_Partecipanti::InsertInRT(qint32 employee, qint32 meeting, bool confermato) {
  try {
    inserisciPartecipante(meeting == 0 ? Riunioni_Id : meeting, employee, confermato);
    return true;
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
}

bool Riunioni_Partecipanti::MakeActivity(qint32 employee, qint32 meeting) {
  try {
    creaAttivita(meeting == 0 ? Riunioni_Id : meeting, employee, operatore());
    return true;
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
}

bool Riunioni_Partecipanti::SaveFromNew(int meeting) {
  // nullopt means "Ok" was never pressed for the new meeting, so there is nothing to store and the
  // result is success.
  if (!temp_) return true;
  DAL::Transaction tx;
  for (const QString &id : *temp_)
    if (!InsertInRT(id.toInt(), meeting, false) || !MakeActivity(id.toInt(), meeting)) return false;
  tx.commit();
  return true;
}

QString testoPartecipanti(QList<std::pair<QString, QString>> nomiCognomi) {
  for (auto &[nome, cognome] : nomiCognomi) {
    nome = nome.trimmed();
    cognome = cognome.trimmed();
  }
  // The sort is by surname, then name, ignoring case; being stable, equal pairs keep their input
  // order. For example, {"b","Z"} and {"","a"} give "a;b Z;".
  std::stable_sort(nomiCognomi.begin(), nomiCognomi.end(), [](const auto &a, const auto &b) {
    const int c = QString::compare(a.second, b.second, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
  QString testo;
  for (const auto &[nome, cognome] : nomiCognomi)
    testo += (nome.isEmpty() || cognome.isEmpty() ? nome + cognome : nome + QLatin1Char(' ') + cognome) +
             QLatin1Char(';');
  return testo;
}

void Riunioni_Partecipanti::ClearTempEmpList() {
  // temp_ stays present but empty, so a later SaveFromNew stores no participants.
  if (temp_) temp_->clear();
}

void Riunioni_Partecipanti::Refresh_List() {
  Lista->clear();
  const QString id = QString::number(Riunioni_Id);
  // Availability is judged on the interval currently on the meetings window's screen, not on the
  // stored one.
  const Intervallo i =
      intervalloDi(WindowRegistry::instance().existing(kRiunioni), "Data", "Ora", "Durata_Prevista");
  try {
    // The first part lists the meeting's participants with Sel true and their stored confirmation.
    // The second part lists every other employee with both flags false. For id 0, the first part
    // matches only participant rows stored under meeting 0.
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral(
            "SELECT E.EMPLOYEE_ID AS ID,COGNOME,NOME,True as Sel, CONFERMATO FROM EMPLOYEE E INNER "
            "JOIN RIUNIONI_EMPLOYEE_RT RT ON E.EMPLOYEE_ID=RT.EMPLOYEE_ID WHERE RIUNIONI_ID=") +
        id +
        QStringLiteral(
            " UNION ALL SELECT EMPLOYEE_ID AS ID,COGNOME,NOME,False as Sel, False AS CONFERMATO FROM "
            "EMPLOYEE WHERE EMPLOYEE_ID NOT IN(SELECT EMPLOYEE_ID FROM RIUNIONI_EMPLOYEE_RT WHERE "
            "RIUNIONI_ID=") +
        id + QLatin1Char(')'));
    for (; !rs.Eof(); rs.MoveNext()) {
      const qint32 employee = rs.Fields(0).toInt();
      // Availability is checked once per employee row, so a long employee list means as many
      // checks.
      const bool libero = DAL::VerificaDisponibilitaDipendente(i.data, i.ora, i.durata, employee, 0);
      auto *item = new QTreeWidgetItem(Lista);
      item->setText(0, DAL::NullToStr(rs.Fields(1), DAL::vbString));
      item->setText(1, DAL::NullToStr(rs.Fields(2), DAL::vbString));
      item->setText(2, siNo(rs.Fields(4).toBool()));
      item->setText(3, siNo(libero));
      item->setData(0, Qt::UserRole, employee);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // For a stored meeting the tick follows stored membership. For a new one it follows the ids
      // kept by the last "Ok".
      const bool spuntato = Riunioni_Id != 0
                                ? rs.Fields(3).toBool()
                                : temp_.has_value() && temp_->contains(QString::number(employee));
      item->setCheckState(0, spuntato ? Qt::Checked : Qt::Unchecked);
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

bool Riunioni_Partecipanti::scrivi() {
  const QString id = QString::number(Riunioni_Id);
  try {
    DAL::Transaction tx;
    // The meeting is held till the commit, so no desk deletes it under participants written
    // for it; one deleted meanwhile gets none.
    if (!DAL::ExecuteOnRecord(
            QStringLiteral("UPDATE RIUNIONI SET RIUNIONI_ID=RIUNIONI_ID WHERE RIUNIONI_ID=") + id))
      return false;
    // A participant added now is booked at the stored meeting's time like one of a new meeting.
    QList<qint32> aggiunti;
    // Collects every ticked id first. The stored participants are then removed from it, so only
    // newcomers are booked.
    for (int n = 0; n < Lista->topLevelItemCount(); ++n) {
      const QTreeWidgetItem *item = Lista->topLevelItem(n);
      if (item->checkState(0) == Qt::Checked) aggiunti << item->data(0, Qt::UserRole).toInt();
    }
    for (DAL::Recordset rs = DAL::OpenRecordset(
             QStringLiteral("SELECT EMPLOYEE_ID FROM RIUNIONI_EMPLOYEE_RT WHERE RIUNIONI_ID=") + id);
         !rs.Eof(); rs.MoveNext())
      aggiunti.removeAll(rs.Fields(0).toInt());
    if (!aggiunti.isEmpty()) {
      const DAL::Recordset m =
          DAL::OpenRecordset(QStringLiteral("SELECT DATA,ORA,DURATA_PREVISTA FROM RIUNIONI WHERE RIUNIONI_ID=") + id);
      // Newcomers are checked at the meeting's stored day, time and length, and room 0 leaves the
      // room unbooked here. Participants already stored are not checked again.
      const QString conflitti = prenotaRiunione(Riunioni_Id, m.Fields(0).toDate(), m.Fields(1).toTime(),
                                                m.Fields(2).toTime(), 0, aggiunti);
      if (!conflitti.isEmpty()) {
        rifiutaPrenotazione(conflitti);
        return false;
      }
    }
    // All or nothing: a failure leaves the participants and their entries as they were.
    if (DAL::ExecuteSQL(QStringLiteral("DELETE FROM RIUNIONI_EMPLOYEE_RT WHERE RIUNIONI_ID=") + id) ||
        DAL::ExecuteSQL(QStringLiteral("DELETE FROM ACTIVITY WHERE RIUNIONI_ID=") + id))
      return false;
    for (int n = 0; n < Lista->topLevelItemCount(); ++n) {
      const QTreeWidgetItem *item = Lista->topLevelItem(n);
      if (item->checkState(0) != Qt::Checked) continue;
      const qint32 employee = item->data(0, Qt::UserRole).toInt();
      // A remaining participant keeps his confirmation through the "Confermato" text, and
      // newcomers get "No". Every entry is deleted above and recreated here, so each one now
      // carries today's creation date and the current operator as creator.
      if (!InsertInRT(employee, 0, item->text(2) == QLatin1String("Si")) || !MakeActivity(employee, 0))
        return false;
    }
    tx.commit();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  return true;
}

void Riunioni_Partecipanti::ok() {
  if (Riunioni_Id != 0) {
    if (!scrivi()) return;  // the picker stays open on the ticks given
  } else {
    // Each "Ok" on a new meeting starts from an empty list, so unticked employees drop out of the
    // kept ids.
    temp_ = QStringList();
  }
  QList<std::pair<QString, QString>> scelti;
  for (int n = 0; n < Lista->topLevelItemCount(); ++n) {
    const QTreeWidgetItem *item = Lista->topLevelItem(n);
    if (item->checkState(0) != Qt::Checked) continue;
    scelti.append({item->text(1), item->text(0)});
    if (Riunioni_Id == 0) temp_->append(QString::number(item->data(0, Qt::UserRole).toInt()));
  }
  // The label is updated only while the meetings window exists; otherwise the choice is kept
  // without being shown.
  if (QWidget *riunioni = WindowRegistry::instance().existing(kRiunioni))
    if (auto *label = riunioni->findChild<QLabel *>(QStringLiteral("Partecipanti")))
      label->setText(testoPartecipanti(scelti));
  hide();
}

// ---- Selezione_Sala_Riunioni -----------------------------------------------------------------

Selezione_Sala_Riunioni::Selezione_Sala_Riunioni() {
  setObjectName(QStringLiteral("Selezione_Sala_Riunioni"));
  setWindowTitle(QStringLiteral("Selezione Sala Riunioni"));
  setChildWindow(false);
  resize(420, 320);
  Lista = nuovaLista(this, {QStringLiteral("Descrizione"), QStringLiteral("Posti Disponibili")});
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Lista, 1);
  layout->addLayout(Forms::buttonRow(this, {{btnOk, "btnOk", Forms::Caption("Ok")}}));
  // A single click only marks a room: closing on it let the second click of a double click fall
  // on the window below.
  connect(Lista, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { scegli(item); });
  // With no current row, scegli receives null and does nothing, so the picker stays open.
  connect(btnOk, &QPushButton::clicked, this, [this] { scegli(Lista->currentItem()); });
}

void Selezione_Sala_Riunioni::showEvent(QShowEvent *event) {
  Ui::Form::showEvent(event);
  if (!event->spontaneous()) Refresh_List();
}

void Selezione_Sala_Riunioni::closeEvent(QCloseEvent *event) {
  event->ignore();
  hide();
}

QWidget *Selezione_Sala_Riunioni::chiamante() const {
  // Tipo 0 reads the meetings window, and any other value reads the "Attivita" window.
  return WindowRegistry::instance().existing(Tipo == 0 ? kRiunioni : QStringLiteral("Attivita"));
}

void Selezione_Sala_Riunioni::Refresh_List() {
  Lista->clear();
  try {
    DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("SELECT * FROM SALE_RIUNIONI"));
    // The activity window's pickers carry other names, so a different set of names is read for it.
    const Intervallo i =
        Tipo == 0 ? intervalloDi(chiamante(), "Data", "Ora", "Durata_Prevista")
                  : intervalloDi(chiamante(), "Data_Pianificata", "Ora_Pianificata", "Tempo_Stimato");
    Data = i.data;
    Ora = i.ora;
    Durata = i.durata;
    // With no rooms at all, the only row is a notice without a datum. Choosing it writes an empty
    // key and the notice as the room's name.
    if (rs.Eof()) {
      new QTreeWidgetItem(Lista, {QStringLiteral("Nessuna sala disponibile")});
      return;
    }
    for (; !rs.Eof(); rs.MoveNext()) {
      const qint32 sala = rs.Fields(QStringLiteral("SALE_RIUNIONI_ID")).toInt();
      // A busy room is skipped. When Tipo is not 0, no meeting is excused, so every entry counts
      // as a clash.
      if (DAL::ImpegnoSala(Data, Ora, Durata, sala, Tipo == 0 ? Riunioni_Id : 0)) continue;
      auto *item = new QTreeWidgetItem(
          Lista, {DAL::NullToStr(rs.Fields(QStringLiteral("DESCRIZIONE")), DAL::vbString),
                  DAL::NullToStr(rs.Fields(QStringLiteral("POSTI_DISPONIBILI")), DAL::vbString)});
      item->setData(0, Qt::UserRole, QString::number(sala));
    }
    // Added after the free rooms, and omitted only when the table holds no rooms. Its datum is the
    // text "NULL", which the caller's box holds for no room.
    auto *nessuna = new QTreeWidgetItem(Lista, {QStringLiteral("Nessuna Sala")});
    nessuna->setData(0, Qt::UserRole, QStringLiteral("NULL"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Selezione_Sala_Riunioni::scegli(QTreeWidgetItem *item) {
  // Null when "Ok" is pressed with no current row.
  if (!item) return;
  if (QWidget *w = chiamante()) {
    if (auto *key = w->findChild<QLineEdit *>(QStringLiteral("Sale_Riunioni_Id")))
      key->setText(item->data(0, Qt::UserRole).toString());
    if (auto *sala = w->findChild<QLabel *>(QStringLiteral("Sala"))) sala->setText(item->text(0));
  }
  hide();
}
