#include "alerts.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include "binders/binders.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "ui/form.h"
#include "ui/keyboard.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

QDate &promemoriaDay() {  // the day Promemoria was loaded for
  static QDate day;
  return day;
}

// The operator's id, or nothing before a login.
std::optional<qint32> operatore() {
  bool ok = false;
  const qint32 id = OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt(&ok);
  if (!ok || id == 0) return std::nullopt;
  return id;
}

void bringFrameForward() {
  Main *main = Main::existing();
  if (!main) return;
  if (main->isMinimized()) main->showNormal();
  main->raise();
  main->activateWindow();
}

void hideHelpDialog() {
  QWidget *picker = WindowRegistry::instance().existing(QStringLiteral("HelpDialog"));
  if (picker && picker->isVisible()) picker->hide();  // ends its modal display
}

// Shows the window, or brings it forward with ShowChildForm when it is open and `forward` asks
// for that. One open already reads its lists again: in front, it does not come forward anew, and
// the rows just announced must be there.
void showWithNews(const QString &window, bool forward) {
  QWidget *w = WindowRegistry::instance().existing(window);
  const bool open = w && w->isVisible();
  if (open && forward)
    ShowChildForm(w, false);
  else
    WindowRegistry::instance().show(window);
  if (auto *form = qobject_cast<Ui::Form *>(w); open && form) form->readAgain();
}

// The timer's question: it comes over whatever the user is doing, so no typed key answers it.
bool chiedi(const QString &text, const QString &title) {
  Ui::MessageBoxRequest request{text, title, Ui::Icon::None, Ui::Buttons::YesNo};
  request.keysAnswer = false;
  return Ui::MsgBox(request) == Ui::Answer::Yes;
}

// Runs "<prefix> (id,id,...)" over the ids, a few hundred at a time.
void clearFlags(const QString &prefix, const QStringList &ids) {
  constexpr int kChunk = 500;
  for (qsizetype i = 0; i < ids.size(); i += kChunk)
    DAL::ExecuteSQL(prefix + QLatin1Char('(') + ids.mid(i, kChunk).join(QLatin1Char(',')) + QLatin1Char(')'));
}

// What a check last found. On a server that announces the writes to its tables, a check whose
// last answer was empty asks again only once something has been written to one of them since,
// or the operator or the session has changed: the answer cannot have changed otherwise. The file
// announces nothing, so there every tick asks.
struct LastAnswer {
  explicit LastAnswer(QStringList read) : tables(std::move(read)) {}
  const QStringList tables;        // every table the check's statement reads
  std::optional<qint32> emptyFor;  // the operator for whom it found nothing
  QList<DAL::ChangeMark> marks;    // what had been announced before it asked
};

// The marks of every table, or nothing when any of them may have changed unannounced.
std::optional<QList<DAL::ChangeMark>> changeMarks(const QStringList &tables) {
  if (!DAL::isOpen()) return std::nullopt;
  QList<DAL::ChangeMark> out;
  for (const QString &t : tables) {
    const auto mark = DAL::connection().changeMark(t);
    if (!mark) return std::nullopt;
    out << *mark;
  }
  return out;
}

// The shape the three assignment checks share: the ids of the flagged rows, the box, the window
// on Yes, then the flags of exactly those rows cleared whatever the answer.
void announce(LastAnswer &last, qint32 operatore, const QString &query, const QString &title, const QString &text,
              const QString &clearPrefix, void (*onYes)()) {
  // Read before asking: a write committed after the statement's reading is announced after it.
  const auto marks = changeMarks(last.tables);
  if (marks && last.emptyFor == operatore && last.marks == *marks) return;
  last.emptyFor.reset();
  QStringList ids;
  try {
    DAL::Recordset rs = DAL::OpenRecordset(query);
    for (; !rs.Eof(); rs.MoveNext()) ids << QString::number(rs.Fields(0).toInt());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  if (ids.isEmpty()) {
    if (marks) {
      last.emptyFor = operatore;
      last.marks = *marks;
    }
    return;
  }
  hideHelpDialog();
  bringFrameForward();
  if (chiedi(text, title)) onYes();
  clearFlags(clearPrefix, ids);
}

QString idText(qint32 id) { return QString::number(id); }

// The keyboard is in a record window being edited: the operator may be typing there.
bool operatoreScrive() {
  for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (DAL::IsEditing(w)) return true;
  return false;
}

// A box raised while the operator types would take the keys meant for the record: the check
// waits for the edit to end ("Salva" or "Annulla", by button or key) and runs right after it.
void rimandaAFineModifica(Main *main) {
  static QPointer<Ui::Toolbar> attende;
  static QMetaObject::Connection fine;
  Ui::Toolbar *toolbar = main->Toolbar1();
  if (!toolbar || (attende == toolbar && fine)) return;
  attende = toolbar;
  fine = QObject::connect(toolbar, &Ui::Toolbar::buttonClicked, toolbar, [](const QString &key) {
    if (key != QLatin1String("Salva") && key != QLatin1String("Annulla")) return;
    QObject::disconnect(fine);
    fine = {};
    // After the frame has run the window's save or cancel.
    QTimer::singleShot(0, attende.data(), &Polling1_Timer);
  });
}

// Keys typed this recently are someone typing: the questions wait for a pause.
constexpr qint64 kPausaDigitazioneMs = 4000;

// The check runs again once the keyboard has been quiet for the pause; a later key puts it off
// again then.
void rimandaDopoDigitazione(Main *main, qint64 quiet) {
  static QPointer<QTimer> attesa;
  if (!attesa) {
    attesa = new QTimer(main);
    attesa->setSingleShot(true);
    QObject::connect(attesa, &QTimer::timeout, &Polling1_Timer);
  }
  attesa->start(static_cast<int>(kPausaDigitazioneMs - quiet));
}

}  // namespace

namespace {

// Whom and what Promemoria was last read for. On a server that announces the writes to ACTIVITY,
// a list read since the last announcement still holds what is stored; otherwise (the file, or a
// write since) the minute's check reads it again, so reminders written or moved by another desk
// ring at their time.
struct PromemoriaLetti {
  std::optional<qint32> operatore;
  std::optional<QList<DAL::ChangeMark>> marks;
};
PromemoriaLetti &promemoriaLetti() {
  static PromemoriaLetti letti;
  return letti;
}

bool promemoriaDaRileggere(const QDate &today) {
  if (promemoriaDay() != today) return true;
  const PromemoriaLetti &letti = promemoriaLetti();
  if (!letti.marks || letti.operatore != operatore()) return true;
  const auto marks = changeMarks({QStringLiteral("ACTIVITY")});
  return !marks || *marks != *letti.marks;
}

// The reminders that rang in this run, with the alarm they rang for: one whose flag could not be
// cleared does not ring again, one moved to another time does.
QHash<QString, QDateTime> &suonati() {
  static QHash<QString, QDateTime> rung;
  return rung;
}

// CaricaPromemoria; throws DAL::DbError.
void leggiPromemoria() {
  Dictionary &promemoria = Promemoria();
  promemoria.RemoveAll();
  const QDate today = Clock::today();
  if (promemoriaDay() != today) suonati().clear();
  promemoriaDay() = today;
  const auto id = operatore();
  promemoriaLetti() = {id, std::nullopt};
  if (!id) return;
  // Taken before reading: a write committed after the statement's reading is announced after it.
  const auto marks = changeMarks({QStringLiteral("ACTIVITY")});
  DAL::Recordset rs = DAL::OpenRecordset(
      QStringLiteral("SELECT ACTIVITY_ID,ORA_PIANIFICATA,TEMPO_ANTICIPO FROM ACTIVITY WHERE ") +
      QStringLiteral(" DATA_PIANIFICATA = ") + DAL::SqlDate(today) +
      QStringLiteral(" AND AVVISO AND EMPLOYEE_ID=") + idText(*id));
  promemoriaLetti().marks = marks;
  for (; !rs.Eof(); rs.MoveNext()) {
    // Without a planned time no alarm can be computed; without an advance it rings at that time.
    const QVariant ora = rs.Fields(1);
    QTime time;
    if (ora.typeId() == QMetaType::QDateTime)
      time = ora.toDateTime().time();
    else if (ora.typeId() == QMetaType::QTime)
      time = ora.toTime();
    else if (!ora.isNull())
      DAL::parseTime(ora.toString(), time);
    if (!time.isValid()) continue;
    const qint64 anticipo = rs.Fields(2).isNull() ? 0 : rs.Fields(2).toLongLong();
    // Kept as a full moment: an advance reaching back before midnight rings at once, not tonight.
    const QDateTime alarm = QDateTime(today, time).addSecs(-anticipo * 60);
    const QString key = QString::number(rs.Fields(0).toInt());
    if (suonati().value(key) != alarm) promemoria.setItem(key, alarm);
  }
}

}  // namespace

void CaricaPromemoria() {
  try {
    leggiPromemoria();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void ControllaNuoviMessaggi() {
  const auto id = operatore();
  if (!id) return;
  static LastAnswer last({QStringLiteral("NEWS"), QStringLiteral("NEWS_EMPLOYEE_RT")});
  announce(
      last, *id,
      QStringLiteral("SELECT RT.NEWS_ID FROM NEWS N ") +
          QStringLiteral("INNER JOIN NEWS_EMPLOYEE_RT RT ON N.NEWS_ID=RT.NEWS_ID ") +
          QStringLiteral("WHERE RT.EMPLOYEE_ID=") + idText(*id) + QStringLiteral(" AND rt.SHOWALERT"),
      QStringLiteral("Nuovo Messaggio Di Posta"),
      QStringLiteral("Sono stati rilevati nuovi messaggi di posta per lei, desidera leggerne il contenuto?"),
      QStringLiteral("UPDATE NEWS_EMPLOYEE_RT SET SHOWALERT=0 WHERE EMPLOYEE_ID=") + idText(*id) +
          QStringLiteral(" AND NEWS_ID IN "),
      [] {
        // An in-box already open lists the new messages too.
        QWidget *inBox = WindowRegistry::instance().existing(QStringLiteral("Posta_Ricevuta"));
        const bool open = inBox && inBox->isVisible();
        WindowRegistry::instance().show(QStringLiteral("Posta_Ricevuta"));
        if (open) Ui::CallByName(inBox, "Cerca");
      });
}

void ControllaNuoveAttivita() {
  const auto id = operatore();
  if (!id) return;
  static LastAnswer last({QStringLiteral("ACTIVITY")});
  announce(
      last, *id,
      QStringLiteral("SELECT ACTIVITY_ID FROM ACTIVITY WHERE TIPO<>'Telefonata' AND EMPLOYEE_ID<>CREATA_DA "
                     "AND EMPLOYEE_ID=") +
          idText(*id) + QStringLiteral(" AND SHOWALERT"),
      QStringLiteral("Nuova Attività"),
      QStringLiteral("Sono state rilevate nuove attività per lei, desidera aprire la finestra attività?"),
      QStringLiteral("UPDATE ACTIVITY SET SHOWALERT=0 WHERE ACTIVITY_ID IN "),
      [] { showWithNews(QStringLiteral("Attivita"), true); });
}

void ControllaNuoveTelefonate() {
  const auto id = operatore();
  if (!id) return;
  static LastAnswer last({QStringLiteral("ACTIVITY")});
  announce(
      last, *id,
      QStringLiteral("SELECT ACTIVITY_ID FROM ACTIVITY WHERE TIPO='Telefonata' AND EMPLOYEE_ID<>CREATA_DA "
                     "AND EMPLOYEE_ID=") +
          idText(*id) + QStringLiteral(" AND SHOWALERT"),
      QStringLiteral("Nuova Telefonata"),
      QStringLiteral("Sono state rilevate nuove telefonate per lei, aprire la finestra telefonate?"),
      QStringLiteral("UPDATE ACTIVITY SET SHOWALERT=0 WHERE ACTIVITY_ID IN "),
      [] { showWithNews(QStringLiteral("Attivita_call_center"), false); });
}

void ControllaPromemoria() {
  // Errors here are not the operator's business: a failed step is skipped and the next runs.
  try {
    const QDateTime now = Clock::now();
    // Yesterday's list is no use today, nor one read before another desk's write.
    if (promemoriaDaRileggere(now.date())) leggiPromemoria();
    // Due once the clock, counted in whole minutes, has reached the alarm's minute.
    const auto minute = [](const QDateTime &t) {
      return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
    };
    const QDateTime nowMinute = minute(now);
    QStringList fired;
    for (const QString &key : Promemoria().Keys()) {
      const QDateTime alarm = Promemoria().Item(key).toDateTime();
      if (!alarm.isValid() || minute(alarm) > nowMinute) continue;
      fired << key;
      suonati().insert(key, alarm);
      bool ok = false;
      const qint32 activity = key.toInt(&ok);
      if (ok)
        DAL::ExecuteSQL(QStringLiteral("UPDATE ACTIVITY SET AVVISO=0 WHERE ACTIVITY_ID= ") +
                        idText(activity));
    }
    if (fired.isEmpty()) return;
    bringFrameForward();
    if (chiedi(QStringLiteral("Sono stati rilevati dei promemoria sulle attività,si desidera aprire l'agenda?"),
               QStringLiteral("Nuova Attività")))
      showWithNews(QStringLiteral("Agenda"), true);
    // A reminder rings once in the run even if clearing its flag failed.
    leggiPromemoria();
  } catch (...) {
  }
}

void Polling1_Timer() {
  static bool running = false;
  if (running || Main::ForzaAccesso) return;
  Main *main = Main::existing();
  if (!main || !main->isVisible()) return;
  if (operatoreScrive()) {
    rimandaAFineModifica(main);
    return;
  }
  if (const qint64 quiet = Ui::keyboardQuietFor(); quiet >= 0 && quiet < kPausaDigitazioneMs) {
    rimandaDopoDigitazione(main, quiet);
    return;
  }
  running = true;
  struct Reset {
    ~Reset() { running = false; }
  } reset;
  ControllaNuoviMessaggi();
  ControllaNuoveAttivita();
  ControllaNuoveTelefonate();
  ControllaPromemoria();
}

void installAlertHandlers() { Main::setAlertHandlers(&CaricaPromemoria, &Polling1_Timer); }
