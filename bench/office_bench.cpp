// office_bench: the program's slow spots on the demo office and on an office five years grown,
// side by side (median of several runs, and the ratio).
//
//   QT_QPA_PLATFORM=offscreen build/bench/office_bench --dir /tmp/offices [--runs 5] [--cap 60]
//                                                      [--only Desktop,Scadenze] [--sql 1]
//                                                      [--server "host=… user=…"] [--validated 0.5]
//                                                      [--open-activities 10000]
//
// With --server the grown office is measured on its file and on a copy of it on that PostgreSQL
// server (database calv_bench_ampliato, copied once by calvasto-initdb --copy-from; the server
// named by a calvasto-server.conf in a working folder of its own), side by side.
// The two offices are made once with calvasto-initdb and kept in --dir (or $CALVASTO_BENCH_DIR),
// so later runs start at once. Each office is measured by this same program started again as the
// program itself (from its working folder, logged in as Rossi): it prints one line per run and
// per operation, and the parent collects them. The runs are split in up to three rounds, the
// offices taking turns, and each figure is the median over all of an office's runs. An operation
// that runs longer than --cap seconds is stopped with its process (">N s" in the table) and the
// measuring goes on after it; one that takes more than 10 s is run once only.
//
// Only the program's work is timed: what an operation needs found first (the client to bill, the
// reports ticked) is found before its first run.
//
// Each window's opening is timed to its first paint; then the program is watched while the
// window reads the rest of its lists, and the longest the main thread stayed away from its event
// loop meanwhile is given in a table of its own. --validated 0.5 grows an office whose supervisor
// has validated only half of the older reports (kept in a folder of its own), for the
// validation window's long list; --open-activities 10000 gives Rossi, the operator measured,
// that many more open activities and calls, for the desktop's lists. Two operations time what
// the next action waits right after the validation window has painted its first rows.
//
// The two generators are measured on rows they write into the office, deleted after each run.
// Beside each stands the engine's own time for the same rows inserted through one prepared
// statement in one transaction, on the program's connection (so with its storage rules), and a
// table of rows per second.
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "alerts/alerts.h"
#include "billing/selezione.h"
#include "billing/totali.h"
#include "calvastoapp.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "report/presenter.h"
#include "analyses/rendita.h"
#include "startup/login.h"
#include "startup/startup.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

namespace {

const char *kChildEnv = "OFFICE_BENCH_CHILD";  // "all" or "login"
const char *kFromEnv = "OFFICE_BENCH_FROM";    // first operation to measure
const char *kRunsEnv = "OFFICE_BENCH_RUNS";
const char *kOnlyEnv = "OFFICE_BENCH_ONLY";  // operations whose name holds one of these words
const char *kSqlEnv = "OFFICE_BENCH_SQL";    // statements slower than this many ms are printed
const double kRepeatLimitMs = 10000;

const char *kWindows[] = {"Clienti",          "Rapportini",        "Agenda",
                          "Attivita",         "Gestione_Scadenze", "Analisi_Scadenze",
                          "VirtualDesktop",   "Desktop_Clienti",   "Bozze",
                          "Fatture",          "Pratiche",          "Posta_Ricevuta",
                          "Rapportini_Validazione", "Analisi_Dipendenti", "AnalisiFatturato",
                          "Attivita_call_center", "Clienti_Forfait"};

// ------------------------------------------------------------------------------------------
// The measured side: the program itself, driven as the tests drive it.

// No box may stop a run: every question is answered No (an alert then opens nothing), except
// while a generator runs: its question is answered Yes and its boxes are expected.
class SilentBoxes : public Ui::MessageBoxService {
 public:
  bool generating = false;

  Ui::Answer show(const Ui::MessageBoxRequest &r) override {
    if (!generating || !r.title.startsWith(QLatin1String("Generazione")))
      std::fprintf(stderr, "box: %s: %s\n", qPrintable(r.title), qPrintable(r.text));
    return generating ? Ui::Answer::Yes : Ui::Answer::No;
  }
  bool input(const QString &, const QString &, QString &) override { return false; }
};

SilentBoxes &boxes() {
  static SilentBoxes b;
  return b;
}

// `run` alone is timed; `before` and `after` frame every run, `finish` follows the last one.
struct Operation {
  QString name;
  std::function<void()> run;
  std::function<void()> before = {}, after = {}, finish = {};
};

// The client with the most reports still to bill: the large one on the grown office.
qint32 clienteDaFatturare() {
  DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral(
      "SELECT CLIENTI_ID FROM RAPPORTINI WHERE DA_FATTURARE=-1 AND RAPPORTINI_VOCI_ID IS NOT NULL "
      "AND RAPPORTINI_ID NOT IN (SELECT RAPPORTINO FROM FATTURE_RAPPORTINI_RT) "
      "GROUP BY CLIENTI_ID ORDER BY COUNT(*) DESC, CLIENTI_ID"));
  return rs.Eof() ? 0 : rs.Fields(0).toInt();
}

Billing::Selezione selezione() {
  static const qint32 cliente = clienteDaFatturare();
  Billing::Selezione s;
  s.cliente = cliente;
  s.tipo = QStringLiteral("Fattura");
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ------------------------------------------------------------------------------------------
// The generators: the rows they write, then the engine's own time for the same rows.

const QString kSuffissoSqlite = QStringLiteral(" (SQLite)");

void report(const QString &name, double ms);
void sample(const QString &name, double ms);

void nativo(const QString &sql) {
  if (auto e = DAL::connection().execNative(sql)) throw *e;
}

bool suFile() { return DAL::connection().engine() == DAL::Engine::SQLite; }

qint64 sequenza(const QString &table) {
  if (!suFile()) return 0;  // a server's keys are not put back: nothing compares them
  DAL::Recordset rs = DAL::connection().queryNative(
      QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=%1").arg(DAL::SqlString(table)));
  return rs.Eof() ? 0 : rs.Fields(0).toLongLong();
}

// The next key as it was, once the rows are gone, so every run writes the same keys.
void ripristinaSequenza(const QString &table, qint64 seq) {
  if (!suFile()) return;
  nativo(QStringLiteral("UPDATE sqlite_sequence SET seq=%1 WHERE name=%2").arg(seq).arg(DAL::SqlString(table)));
}

// The rows `where` selects from `table` (native SQL) are read, deleted, inserted again through one
// prepared statement in one transaction, timed, and deleted again. Their key is left to the engine
// as the generator leaves it. Returns the time and, in `righe`, their number.
double stesseRighe(const QString &table, const QString &where, qint64 *righe) {
  if (!suFile()) {  // on a server the rows are only counted and removed
    *righe = DAL::connection().queryNative(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where))
                 .Fields(0).toLongLong();
    nativo(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where));
    return -1;
  }
  sqlite3 *db = DAL::connection().handle();
  QStringList colonne;
  for (DAL::Recordset rs = DAL::connection().queryNative(QStringLiteral("PRAGMA table_info(%1)").arg(table));
       !rs.Eof(); rs.MoveNext())
    if (rs.Fields(QStringLiteral("pk")).toInt() == 0) colonne << rs.Fields(QStringLiteral("name")).toString();
  const QString lista = colonne.join(QLatin1Char(','));

  std::vector<std::vector<sqlite3_value *>> valori;
  sqlite3_stmt *st = nullptr;
  const QByteArray leggi =
      QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid").arg(lista, table, where).toUtf8();
  if (sqlite3_prepare_v2(db, leggi.constData(), -1, &st, nullptr) != SQLITE_OK)
    throw DAL::DbError{sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
  while (sqlite3_step(st) == SQLITE_ROW) {
    valori.emplace_back();
    for (int i = 0; i < colonne.size(); ++i) valori.back().push_back(sqlite3_value_dup(sqlite3_column_value(st, i)));
  }
  sqlite3_finalize(st);
  const QString elimina = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where);
  nativo(elimina);
  *righe = static_cast<qint64>(valori.size());

  QStringList segnaposto;
  for (int i = 0; i < colonne.size(); ++i) segnaposto << QStringLiteral("?");
  const QByteArray inserisci =
      QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, lista, segnaposto.join(QLatin1Char(','))).toUtf8();
  QElapsedTimer t;
  t.start();
  int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, inserisci.constData(), -1, &st, nullptr);
  for (size_t r = 0; rc == SQLITE_OK && r < valori.size(); ++r) {
    for (int i = 0; i < colonne.size(); ++i) sqlite3_bind_value(st, i + 1, valori[r][i]);
    rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double ms = t.nsecsElapsed() / 1e6;
  if (rc != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(table), sqlite3_errmsg(db));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  for (auto &riga : valori)
    for (sqlite3_value *v : riga) sqlite3_value_free(v);
  nativo(elimina);
  return ms;
}

// What a generator row keeps between its runs: the engine's times and the rows written.
struct Generatore {
  std::vector<double> sqlite;
  qint64 righe = 0;
  qint64 sequenza = 0;

  void misura(const QString &table, const QString &where) {
    const double ms = stesseRighe(table, where, &righe);
    if (ms >= 0) sqlite.push_back(ms);
    ripristinaSequenza(table, sequenza);
  }
  void riporta(const QString &name) {
    std::printf("RIGHE\t%s\t%lld\n", qPrintable(name), static_cast<long long>(righe));
    for (double ms : sqlite) sample(name + kSuffissoSqlite, ms);
    if (!sqlite.empty()) report(name + kSuffissoSqlite, median(sqlite));
    sqlite.clear();
  }
};

template <typename T>
T *controllo(QWidget *w, const char *name) {
  T *c = w->findChild<T *>(QString::fromLatin1(name));
  if (!c) std::fprintf(stderr, "%s: manca %s\n", qPrintable(w->objectName()), name);
  return c;
}

// The deadlines of every active client with an accounting type (all of them on the grown office),
// monthly for ten months: 18,870 rows on the grown office, 200 on the demo office. Marked by their
// description, so rows left by a stopped run go at the next one.
const QString kScadenzeMarca = QStringLiteral("Versamento F24 (prova dei tempi)");
const QString kScadenzeDove = QStringLiteral("DESCRIZIONE=") + DAL::SqlString(kScadenzeMarca);
const QString kScadenze = QStringLiteral("Generazione automatica scadenze");

Operation generazioneScadenze() {
  static Generatore g;
  static QWidget *w = nullptr;
  Operation op{kScadenze, [] { controllo<QPushButton>(w, "btnOk")->click(); }};
  op.before = [] {
    if (!w) {
      nativo(QStringLiteral("DELETE FROM SCADENZE WHERE ") + kScadenzeDove);
      g.sequenza = sequenza(QStringLiteral("SCADENZE"));
      w = WindowRegistry::instance().show(QStringLiteral("Scadenze_Generazione_Automatica"));
      if (!w) throw DAL::DbError{0, QStringLiteral("finestra non aperta")};
      QCoreApplication::processEvents();
      // "Applica per i clienti...": every accounting type ticked in the set window shown modally.
      QTimer::singleShot(0, w, [] {
        QWidget *insieme = WindowRegistry::instance().existing(QStringLiteral("Definizione_Insieme_Clienti"));
        if (!insieme) return;
        if (auto *l = controllo<QListWidget>(insieme, "Tipi_Contabilita"))
          for (int i = 0; i < l->count(); ++i) l->item(i)->setCheckState(Qt::Checked);
        controllo<QPushButton>(insieme, "btnOk")->click();
        if (insieme->isVisible()) insieme->hide();
      });
      controllo<QPushButton>(w, "btnDefLista")->click();
      controllo<QLineEdit>(w, "Descrizione")->setText(kScadenzeMarca);
      DAL::Recordset tipo = DAL::OpenRecordset(QStringLiteral("SELECT MIN(TIPI_SCADENZE_ID) FROM TIPI_SCADENZE"));
      controllo<help>(w, "Tipo")->SetValue(tipo.Fields(0).toInt());
    }
    // A run leaves the daily criterion selected.
    controllo<QRadioButton>(w, "opMensile")->setChecked(true);
    controllo<QLineEdit>(w, "OgniXMesi")->setText(QStringLiteral("1"));
    controllo<QRadioButton>(w, "alGiorno")->setChecked(true);
    controllo<QLineEdit>(w, "GiornoMese")->setText(QStringLiteral("16"));
    controllo<DTPicker>(w, "DataInizio")->setValue(QDate(QDate::currentDate().year(), 1, 1));
    controllo<QRadioButton>(w, "opNOccorrenze")->setChecked(true);
    controllo<QLineEdit>(w, "nOccorrenze")->setText(QStringLiteral("10"));
    boxes().generating = true;
  };
  op.after = [] {
    boxes().generating = false;
    g.misura(QStringLiteral("SCADENZE"), kScadenzeDove);
  };
  op.finish = [] {
    g.riporta(kScadenze);
    WindowRegistry::instance().unload(QStringLiteral("Scadenze_Generazione_Automatica"));
    w = nullptr;
  };
  return op;
}

// One activity copied onto 5,000 days. Its source is a copy of the office's first activity
// under a title of its own, which marks the copies too.
const QString kAttivitaMarca = QStringLiteral("Riunione di studio (prova dei tempi)");
const QString kRicorrenza = QStringLiteral("Attività ricorrente, 5.000 date");

Operation attivitaRicorrente() {
  static Generatore g;
  static qint64 sorgente = 0, sequenzaIniziale = 0;
  static QWidget *w = nullptr;
  Operation op{kRicorrenza, [] { controllo<QPushButton>(w, "btnOk")->click(); }};
  op.before = [] {
    if (!sorgente) {
      nativo(QStringLiteral("DELETE FROM ACTIVITY WHERE TITOLO=") + DAL::SqlString(kAttivitaMarca));
      sequenzaIniziale = sequenza(QStringLiteral("ACTIVITY"));
      if (auto e = DAL::ExecuteSQL(
              QStringLiteral("INSERT INTO ACTIVITY (TITOLO,DESCRIZIONE_ESTESA,TIPO,STATO,EMPLOYEE_ID,CLIENTI_ID,"
                             "DATA_PIANIFICATA,ORA_PIANIFICATA,DATA_SCADENZA,TEMPO_STIMATO,CREATA_DA,"
                             "DATA_CREAZIONE) SELECT TOP 1 %1,DESCRIZIONE_ESTESA,TIPO,STATO,EMPLOYEE_ID,"
                             "CLIENTI_ID,DATA_PIANIFICATA,ORA_PIANIFICATA,DATA_SCADENZA,TEMPO_STIMATO,CREATA_DA,"
                             "DATA_CREAZIONE FROM ACTIVITY WHERE EMPLOYEE_ID IS NOT NULL ORDER BY ACTIVITY_ID")
                  .arg(DAL::SqlString(kAttivitaMarca))))
        throw *e;
      sorgente = DAL::LastInsertId();
      g.sequenza = sequenza(QStringLiteral("ACTIVITY"));
    }
    // Shown as the activity window shows it, without its modal loop.
    w = WindowRegistry::instance().open(QStringLiteral("Attivita_Ricorrenti"));
    if (!w) throw DAL::DbError{0, QStringLiteral("finestra non aperta")};
    w->setProperty("Activity_id", static_cast<int>(sorgente));
    w->show();
    QCoreApplication::processEvents();
    controllo<QRadioButton>(w, "opGiorno")->setChecked(true);
    controllo<QLineEdit>(w, "OgniXGiorni")->setText(QStringLiteral("1"));
    controllo<DTPicker>(w, "DataInizio")->setValue(QDate(QDate::currentDate().year(), 1, 1));
    controllo<QRadioButton>(w, "opNOccorrenze")->setChecked(true);
    controllo<QLineEdit>(w, "nOccorrenze")->setText(QStringLiteral("5000"));
    boxes().generating = true;
  };
  op.after = [] {
    boxes().generating = false;
    if (w->isVisible()) w->hide();
    g.misura(QStringLiteral("ACTIVITY"),
             QStringLiteral("TITOLO=%1 AND ACTIVITY_ID<>%2").arg(DAL::SqlString(kAttivitaMarca)).arg(sorgente));
  };
  op.finish = [] {
    g.riporta(kRicorrenza);
    WindowRegistry::instance().unload(QStringLiteral("Attivita_Ricorrenti"));
    w = nullptr;
    if (sorgente) {
      nativo(QStringLiteral("DELETE FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(sorgente));
      ripristinaSequenza(QStringLiteral("ACTIVITY"), sequenzaIniziale);
      sorgente = 0;
    }
  };
  return op;
}

// The wizard's step-2 candidates ticked as a whole, read once: the totals' input, not their work.
const QList<qint32> &sceltiTutti() {
  static std::optional<QList<qint32>> scelti;
  if (!scelti) {
    scelti.emplace();
    QSet<qint32> visti;
    for (DAL::Recordset rs = DAL::OpenRecordset(Billing::GetBaseRapportiniQuery(selezione())); !rs.Eof();
         rs.MoveNext()) {
      const qint32 id = rs.Fields(QStringLiteral("ID")).toInt();
      if (!visti.contains(id)) {
        visti.insert(id);
        *scelti << id;
      }
    }
  }
  return *scelti;
}

std::vector<Operation> operations() {
  std::vector<Operation> ops;
  // The client to bill and the ticked reports are found before the first run: only the
  // program's own reading and totals are timed.
  Operation elenco{QStringLiteral("Parcellazione: elenco rapportini"), [] {
                     DAL::Recordset rs =
                         DAL::OpenRecordset(Billing::GetBaseRapportiniQuery(selezione()) + Billing::kOrdineLista);
                     if (rs.Eof()) std::fprintf(stderr, "nessun rapportino da fatturare\n");
                   }};
  elenco.before = [] { selezione(); };
  ops.push_back(elenco);
  Operation totali{QStringLiteral("Parcellazione: CalcolaTotali"), [] {
                     Billing::Selezione s = selezione();
                     s.scelti = sceltiTutti();
                     Billing::CalcolaTotali(s);
                   }};
  totali.before = [] { sceltiTutti(); };
  ops.push_back(totali);
  ops.push_back({QStringLiteral("Rendita Clienti: Stampa"), [] {
                   static Report::RecordingPreviewService preview;
                   auto *w = qobject_cast<Rendita_Clienti *>(WindowRegistry::instance().show("Rendita_Clienti"));
                   if (!w) return;
                   w->Tipologia_Commerciale->SetValue(QStringLiteral("Azienda"));
                   w->Search->click();
                   preview.previews.clear();
                   WindowRegistry::instance().unload("Rendita_Clienti");
                 }});
  ops.push_back({QStringLiteral("Avvisi: attività assegnate"), [] { ControllaNuoveAttivita(); }});
  ops.push_back({QStringLiteral("Avvisi: telefonate assegnate"), [] { ControllaNuoveTelefonate(); }});
  ops.push_back(generazioneScadenze());
  ops.push_back(attivitaRicorrente());
  // Right after a long list has painted its first rows (the validation's, read on while the
  // operator works): what the next action waits for, a window opened or the alerts' write.
  const auto afterList = [](const QString &name, std::function<void()> next) {
    Operation op{QStringLiteral("dopo Rapportini_Validazione: ") + name, std::move(next)};
    op.before = [] {
      WindowRegistry::instance().show(QStringLiteral("Rapportini_Validazione"));
      QCoreApplication::processEvents();  // its first paint
    };
    op.after = [] {
      WindowRegistry::instance().unload(QStringLiteral("Rapportini_Validazione"));
      WindowRegistry::instance().unload(QStringLiteral("Clienti"));
      QEventLoop idle;
      QTimer::singleShot(300, &idle, &QEventLoop::quit);
      idle.exec();
    };
    return op;
  };
  ops.push_back(afterList(QStringLiteral("apre Clienti"), [] {
    WindowRegistry::instance().show(QStringLiteral("Clienti"));
    QCoreApplication::processEvents();
  }));
  ops.push_back(afterList(QStringLiteral("scrittura dell'avviso"), [] {
    DAL::ExecuteSQL(QStringLiteral("UPDATE ACTIVITY SET AVVISO=0 WHERE ACTIVITY_ID=(SELECT MIN(ACTIVITY_ID) FROM ACTIVITY)"));
  }));
  for (const char *name : kWindows) {
    const QString window = QString::fromLatin1(name);
    ops.push_back({QStringLiteral("apre ") + window, [window] {
                     if (!WindowRegistry::instance().show(window))
                       std::fprintf(stderr, "finestra non aperta: %s\n", qPrintable(window));
                     QCoreApplication::processEvents();  // its first paint
                   }});
  }
  return ops;
}

// Closes what an operation opened, outside the measured time, so the next run opens it anew.
// After a window, the program is left idle a moment, as between an operator's actions: what the
// window and the desktop coming back put off (the rest of their lists, read at most 200 ms
// later) is done before the next opening is timed, not inside it.
void closeAfter(const QString &operation) {
  if (!operation.startsWith(QLatin1String("apre "))) {
    QCoreApplication::processEvents();
    return;
  }
  WindowRegistry::instance().unload(operation.mid(5));
  QEventLoop idle;
  QTimer::singleShot(300, &idle, &QEventLoop::quit);
  idle.exec();
}

// The longest the main thread stays away from its event loop once a window has painted, while
// it reads the rest of its lists: how long a key or a click would wait. Watched until no cursor
// is left open and a moment more, at most five seconds.
double longestStall() {
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0, quietSince = -1;
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(0);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    if (DAL::connection().readingCursors())
      quietSince = -1;
    else if (quietSince < 0)
      quietSince = now;
    if ((quietSince >= 0 && now - quietSince > 300'000'000) || now > 5'000'000'000) loop.quit();
  });
  tick.start();
  loop.exec();
  return longest / 1e6;
}

void report(const QString &name, double ms) {
  std::printf("RESULT\t%s\t%.3f\n", qPrintable(name), ms);
  std::fflush(stdout);
}

// One run's figure: the parent takes the median over the runs of every start of the program.
void sample(const QString &name, double ms) { std::printf("TIME\t%s\t%.3f\n", qPrintable(name), ms); }

// Logs in when the login window shows, notes when the desktop shows, then measures.
class Driver : public QObject {
 public:
  Driver(bool loginOnly, int from, int runs) : loginOnly_(loginOnly), from_(from), runs_(runs) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Expose) return false;
    auto *window = qobject_cast<QWindow *>(watched);
    if (!window || !window->isExposed()) return false;
    if (!loggingIn_ && !done_ && Login::existing() && Login::existing()->windowHandle() == window) {
      loggingIn_ = true;
      QMetaObject::invokeMethod(this, [this] { logIn(); }, Qt::QueuedConnection);
    } else if (loggingIn_ && Main::existing() && Main::existing()->windowHandle() == window) {
      loggingIn_ = false;
      done_ = true;
      report(QStringLiteral("accesso fino al desktop"), clock_.nsecsElapsed() / 1e6);
      QMetaObject::invokeMethod(this, [this] { measure(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void logIn() {
    Login *login = Login::existing();
    auto *combo = login->findChild<QComboBox *>(QStringLiteral("Operatore"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Rossi")));
    login->findChild<QLineEdit *>(QStringLiteral("Password"))->setText(QStringLiteral("demo"));
    clock_.start();
    login->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
  }

  // The engine's own account of each statement's time, for finding where an operation spends it.
  static int traceSql(unsigned, void *limit, void *stmt, void *ns) {
    const double ms = *static_cast<qint64 *>(ns) / 1e6;
    if (ms < *static_cast<double *>(limit)) return 0;
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
    std::fprintf(stderr, "sql %8.3f ms  %s\n", ms, sql ? sql : "?");
    sqlite3_free(sql);
    return 0;
  }

  void measure() {
    // The desktop's other windows are still being preloaded one per event-loop turn: finished
    // here, no preload step runs inside a measured operation and is charged to it.
    if (Main::existing()) Main::existing()->finishPreload();
    QCoreApplication::processEvents();
    static double limit = 0;
    // The engine's own timing is the file's: an office on a server has no SQLite handle.
    if (qEnvironmentVariableIsSet(kSqlEnv) && DAL::connection().handle()) {
      limit = qEnvironmentVariable(kSqlEnv).toDouble();
      DAL::connection().traceStatements(SQLITE_TRACE_PROFILE, traceSql, &limit);
    }
    if (!loginOnly_) {
      const std::vector<Operation> ops = operations();
      const QStringList only = qEnvironmentVariable(kOnlyEnv).split(QLatin1Char(','), Qt::SkipEmptyParts);
      for (int i = from_; i < static_cast<int>(ops.size()); ++i) {
        if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString &w) {
              return ops[i].name.contains(w, Qt::CaseInsensitive);
            }))
          continue;
        std::printf("BEGIN\t%d\t%s\n", i, qPrintable(ops[i].name));
        std::fflush(stdout);
        std::vector<double> times;
        double total = 0;
        const Operation &op = ops[i];
        auto attempt = [&op](const std::function<void()> &step) {
          if (!step) return true;
          try {
            step();
            return true;
          } catch (const DAL::DbError &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(op.name), qPrintable(e.description));
            return false;
          }
        };
        for (int r = 0; r < runs_; ++r) {
          if (!attempt(op.before)) break;
          QElapsedTimer t;
          t.start();
          attempt(op.run);
          times.push_back(t.nsecsElapsed() / 1e6);
          sample(op.name, times.back());
          if (op.name.startsWith(QLatin1String("apre ")))
            std::printf("STALL\t%s\t%.3f\n", qPrintable(op.name), longestStall());
          attempt(op.after);
          closeAfter(op.name);
          total += times.back();
          if (total > kRepeatLimitMs) break;
        }
        if (!times.empty()) report(op.name, median(times));
        attempt(op.finish);
      }
    }
    std::printf("DONE\n");
    std::fflush(stdout);
    Startup::EndProgram(0);
  }

  bool loginOnly_;
  int from_, runs_;
  bool loggingIn_ = false, done_ = false;
  QElapsedTimer clock_;
};

int runChild(int argc, char **argv) {
  const bool loginOnly = qEnvironmentVariable(kChildEnv) == QLatin1String("login");
  const int from = qEnvironmentVariableIntValue(kFromEnv);
  const int runs = std::max(1, qEnvironmentVariableIntValue(kRunsEnv));
  Ui::setMessageBoxService(&boxes());
  return CalvastoApp::run(argc, argv, [&](QApplication &app) {
    app.installEventFilter(new Driver(loginOnly, from, runs));
  });
}

// ------------------------------------------------------------------------------------------
// The measuring side: makes the offices, runs the program on each, prints the table.

struct Office {
  QString label, dir;
};

// Where a generator's row count sits among an office's figures.
const QString kRighe = QStringLiteral("righe:");

bool makeOffice(const QString &dir, bool grown, const QString &validated, int openActivities) {
  if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("Vazazuru_Ravarad.mdb")))) return true;
  QStringList args{"--demo", "--password", "demo", "--demo-password", "demo"};
  if (grown)
    args << "--office-scale" << "--seed" << "1" << "--validated" << validated << "--open-activities"
         << QString::number(openActivities);
  args << dir;
  std::fprintf(stderr, "creo %s...\n", qPrintable(dir));
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QStringLiteral(CALVASTO_INITDB), args);
  return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A copy of the office's file on the server, in a database of its own made once, and a working
// folder beside the file's whose setting names it (the office's other files copied with it).
bool copyToServer(const QString &fileDir, const QString &serverDir, const QString &conninfo, const QString &db) {
  const QString target = (conninfo.isEmpty() ? QString() : conninfo + QLatin1Char(' ')) + QStringLiteral("dbname=") + db;
  QDir().mkpath(serverDir);
  for (const QFileInfo &f : QDir(fileDir).entryInfoList(QDir::Files))
    if (!f.fileName().startsWith(QLatin1String(DAL::kDatabaseFile)))
      QFile::copy(f.filePath(), QDir(serverDir).filePath(f.fileName()));
  QFile setting(QDir(serverDir).filePath(QString::fromLatin1(DAL::kServerSettingFile)));
  if (!setting.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  setting.write("server = " + target.toUtf8() + "\n");
  setting.close();
  try {
    DAL::Connection admin(DAL::ServerOffice{conninfo, false});
    if (admin.queryNative(QStringLiteral("SELECT 1 FROM pg_database WHERE datname=%1").arg(DAL::SqlString(db))).RecordCount())
      return true;
    admin.execScript(QStringLiteral("CREATE DATABASE %1").arg(db));
  } catch (const DAL::DbError &e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.description));
    return false;
  }
  std::fprintf(stderr, "copio %s sul server...\n", qPrintable(fileDir));
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(QStringLiteral(CALVASTO_INITDB), {QStringLiteral("--copy-from"), fileDir, QStringLiteral("--server"), target});
  return p.waitForFinished(1800000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs the program on the office until every operation has a figure; an operation over the
// cap gets a negative figure (stopped).
std::map<QString, double> measureOffice(const Office &o, const QString &mode, int runs, int capSeconds,
                                        std::vector<QString> *order,
                                        std::map<QString, std::vector<double>> *samples = nullptr,
                                        std::map<QString, std::vector<double>> *stalls = nullptr) {
  std::map<QString, double> out;
  int from = 0;
  while (true) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildEnv), mode);
    env.insert(QString::fromLatin1(kFromEnv), QString::number(from));
    env.insert(QString::fromLatin1(kRunsEnv), QString::number(runs));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(o.dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {});
    QString current;
    int currentIndex = -1;
    QElapsedTimer since;
    since.start();
    bool done = false, stopped = false;
    QByteArray pending;
    while (!done && !stopped) {
      const bool more = p.waitForReadyRead(500);
      pending += p.readAllStandardOutput();
      int nl;
      while ((nl = pending.indexOf('\n')) >= 0) {
        const QStringList f = QString::fromUtf8(pending.left(nl)).split(QLatin1Char('\t'));
        pending.remove(0, nl + 1);
        if (f.value(0) == QLatin1String("BEGIN")) {
          currentIndex = f.value(1).toInt();
          current = f.value(2);
          since.restart();
        } else if (f.value(0) == QLatin1String("RESULT")) {
          out[f.value(1)] = f.value(2).toDouble();
          if (order && std::find(order->begin(), order->end(), f.value(1)) == order->end())
            order->push_back(f.value(1));
          current.clear();
        } else if (f.value(0) == QLatin1String("TIME")) {
          if (samples) (*samples)[f.value(1)].push_back(f.value(2).toDouble());
        } else if (f.value(0) == QLatin1String("STALL")) {
          if (stalls) (*stalls)[f.value(1)].push_back(f.value(2).toDouble());
        } else if (f.value(0) == QLatin1String("RIGHE")) {
          out[kRighe + f.value(1)] = f.value(2).toDouble();
        } else if (f.value(0) == QLatin1String("DONE")) {
          done = true;
        }
      }
      if (!more && p.state() == QProcess::NotRunning) break;
      if (!current.isEmpty() && since.elapsed() > capSeconds * 1000) stopped = true;
      if (current.isEmpty() && since.elapsed() > 600000) stopped = true;  // a login that never ends
    }
    if (done) {
      p.waitForFinished(30000);
      return out;
    }
    p.kill();
    p.waitForFinished();
    if (current.isEmpty()) {
      std::fprintf(stderr, "%s: il programma è finito prima del tempo\n", qPrintable(o.label));
      return out;
    }
    out[current] = -capSeconds * 1000.0;
    if (order && std::find(order->begin(), order->end(), current) == order->end()) order->push_back(current);
    from = currentIndex + 1;
  }
}

// The first column, padded by characters: printf would count the bytes of "à".
QString nome(const QString &name) { return name.leftJustified(42); }

QString figure(double ms) {
  if (ms < 0) return QStringLiteral(">%1 s").arg(-ms / 1000);
  if (ms >= 1000) return QStringLiteral("%1 s").arg(ms / 1000, 0, 'f', 2);
  return QStringLiteral("%1 ms").arg(ms, 0, 'f', ms < 10 ? 2 : 1);
}

int runParent(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Tempi dello studio dimostrativo e di uno studio ampliato."));
  p.addHelpOption();
  const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("cartella degli studi (riusati)"),
                               QStringLiteral("cartella"), qEnvironmentVariable("CALVASTO_BENCH_DIR"));
  const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("esecuzioni per misura"),
                                QStringLiteral("n"), QStringLiteral("5"));
  const QCommandLineOption cap(QStringLiteral("cap"), QStringLiteral("secondi oltre i quali una misura si ferma"),
                               QStringLiteral("secondi"), QStringLiteral("60"));
  const QCommandLineOption only(QStringLiteral("only"),
                                QStringLiteral("solo le misure il cui nome contiene una di queste parole (a virgole)"),
                                QStringLiteral("parole"));
  const QCommandLineOption sql(QStringLiteral("sql"),
                               QStringLiteral("scrive le istruzioni più lente di tanti ms (per cercare dove va il tempo)"),
                               QStringLiteral("ms"));
  const QCommandLineOption server(QStringLiteral("server"),
                                  QStringLiteral("confronta il file dello studio ampliato con la sua copia su questo server"),
                                  QStringLiteral("connessione"));
  const QCommandLineOption validated(
      QStringLiteral("validated"),
      QStringLiteral("quota dei rapportini di oltre due settimane fa già validati nello studio ampliato "
                     "(meno di 1: uno studio che valida di rado, fatto a parte)"),
      QStringLiteral("quota"), QStringLiteral("1"));
  const QCommandLineOption open(
      QStringLiteral("open-activities"),
      QStringLiteral("attività e telefonate aperte in più di Rossi nello studio ampliato (fatto a parte)"),
      QStringLiteral("numero"), QStringLiteral("0"));
  p.addOptions({dir, runs, cap, only, sql, server, validated, open});
  p.process(app);
  // The measured program reads them from its environment.
  if (p.isSet(only)) qputenv(kOnlyEnv, p.value(only).toUtf8());
  if (p.isSet(sql)) qputenv(kSqlEnv, p.value(sql).toUtf8());
  const bool login = !p.isSet(only) || QStringLiteral("accesso fino al desktop").contains(p.value(only));
  if (p.value(dir).isEmpty()) {
    std::fprintf(stderr, "Indicare --dir (o CALVASTO_BENCH_DIR).\n");
    return 2;
  }
  const QDir base(p.value(dir));
  bool validatedOk = false;
  const double share = p.value(validated).toDouble(&validatedOk);
  if (!validatedOk || share < 0 || share > 1) {
    std::fprintf(stderr, "--validated vuole una quota tra 0 e 1.\n");
    return 2;
  }
  const int openActivities = std::max(0, p.value(open).toInt());
  // An office validated otherwise, or with an operator's work piled up, is another office, kept
  // beside the usual one.
  QString grownName =
      share >= 1 ? QStringLiteral("ampliato") : QStringLiteral("ampliato_validati_%1").arg(qRound(share * 100));
  if (openActivities > 0) grownName += QStringLiteral("_aperte_%1").arg(openActivities);
  std::vector<Office> offices = {{QStringLiteral("studio ampliato"), base.filePath(grownName)},
                                 {QStringLiteral("demo"), base.filePath(QStringLiteral("demo"))}};
  for (size_t i = 0; i < offices.size(); ++i)
    if (!makeOffice(offices[i].dir, i == 0, QString::number(share), openActivities)) {
      std::fprintf(stderr, "Impossibile creare %s\n", qPrintable(offices[i].dir));
      return 1;
    }
  if (p.isSet(server)) {
    const QString serverDir = base.filePath(grownName + QStringLiteral("-server"));
    if (!copyToServer(offices[0].dir, serverDir, p.value(server), QStringLiteral("calv_bench_") + grownName)) {
      std::fprintf(stderr, "Impossibile copiare lo studio ampliato sul server\n");
      return 1;
    }
    offices = {{QStringLiteral("server"), serverDir}, {QStringLiteral("file"), offices[0].dir}};
  }
  const int n = std::max(1, p.value(runs).toInt());
  const int capSeconds = std::max(1, p.value(cap).toInt());
  std::vector<QString> order;
  std::vector<std::map<QString, double>> results(offices.size());
  // The runs are taken in rounds, the offices in turns: a machine busy for a while slows both
  // alike, not one office's every run.
  const int rounds = std::min(n, 3);
  std::vector<std::map<QString, std::vector<double>>> samples(offices.size()), stalls(offices.size());
  std::vector<std::vector<double>> logins(offices.size());
  for (int round = 0; round < rounds; ++round) {
    const int runsNow = n / rounds + (round < n % rounds ? 1 : 0);
    for (size_t i = 0; i < offices.size(); ++i) {
      // Login is measured once per start of the program: started again for each run.
      for (int r = 0; login && r < runsNow; ++r) {
        const auto one = measureOffice(offices[i], QStringLiteral("login"), 1, capSeconds, nullptr);
        const auto it = one.find(QStringLiteral("accesso fino al desktop"));
        if (it != one.end()) logins[i].push_back(it->second);
      }
      for (const auto &[name, ms] : measureOffice(offices[i], QStringLiteral("all"), runsNow, capSeconds, &order,
                                                   &samples[i], &stalls[i]))
        // A measure stopped at the cap stays stopped; the rows written are the same every round.
        if (ms < 0 || !results[i].count(name) || results[i][name] >= 0) results[i][name] = ms;
    }
  }
  for (size_t i = 0; i < offices.size(); ++i) {
    for (const auto &[name, v] : samples[i])
      if (results[i].count(name) && results[i][name] >= 0) results[i][name] = median(v);
    if (!logins[i].empty()) results[i][QStringLiteral("accesso fino al desktop")] = median(logins[i]);
  }
  std::printf("\n%-42s %14s %14s %10s\n", qPrintable(QStringLiteral("mediana di %1 esecuzioni").arg(n)),
              qPrintable(offices[0].label), qPrintable(offices[1].label), "rapporto");
  for (const QString &name : order) {
    const double big = results[0].count(name) ? results[0][name] : 0;
    const double demo = results[1].count(name) ? results[1][name] : 0;
    QString ratio = QStringLiteral("-");
    if (big > 0 && demo > 0) ratio = QStringLiteral("%1x").arg(big / demo, 0, 'f', 1);
    if (big < 0 && demo > 0) ratio = QStringLiteral(">%1x").arg(-big / demo, 0, 'f', 0);
    std::printf("%s %14s %14s %10s\n", qPrintable(nome(name)), qPrintable(figure(big)), qPrintable(figure(demo)),
                qPrintable(ratio));
  }

  // Once a window has painted, what it still reads must leave the program answering.
  std::printf("\n%-42s %14s %14s %10s\n", "attesa più lunga dopo il primo disegno", qPrintable(offices[0].label),
              qPrintable(offices[1].label), "rapporto");
  for (const QString &name : order) {
    if (!stalls[0].count(name) && !stalls[1].count(name)) continue;
    const double a = stalls[0].count(name) ? median(stalls[0][name]) : 0;
    const double b = stalls[1].count(name) ? median(stalls[1][name]) : 0;
    const QString ratio = a > 0 && b > 0 ? QStringLiteral("%1x").arg(a / b, 0, 'f', 1) : QStringLiteral("-");
    std::printf("%s %14s %14s %10s\n", qPrintable(nome(name)), qPrintable(figure(a)), qPrintable(figure(b)),
                qPrintable(ratio));
  }

  // The generators against the engine writing the same rows (goal: at least half its rate).
  std::printf("\n%-42s", "righe al secondo");
  for (const Office &o : offices) std::printf(" | %-37s", qPrintable(o.label));
  std::printf("\n%-42s", "");
  for (size_t i = 0; i < offices.size(); ++i) std::printf(" | %7s %11s %11s %5s", "righe", "generatore", "SQLite", "%");
  std::printf("\n");
  for (const QString &name : order) {
    if (!results[0].count(kRighe + name) && !results[1].count(kRighe + name)) continue;
    std::printf("%s", qPrintable(nome(name)));
    for (const auto &r : results) {
      const auto figura = [&r](const QString &key) { return r.count(key) ? r.at(key) : 0.0; };
      const double righe = figura(kRighe + name), ms = figura(name), sqlite = figura(name + kSuffissoSqlite);
      if (righe > 0 && ms > 0 && sqlite > 0)
        std::printf(" | %7.0f %11.0f %11.0f %4.0f%%", righe, righe * 1000 / ms, righe * 1000 / sqlite,
                    100 * sqlite / ms);
      else
        std::printf(" | %7.0f %11s %11s %5s", righe, "-", "-", "-");
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  // The measured program is the desktop program: without a screen (or Qt's offscreen one) it
  // cannot start, and every figure would be missing.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    std::fprintf(stderr,
                 "Nessuno schermo (né DISPLAY né WAYLAND_DISPLAY né QT_QPA_PLATFORM): nulla da misurare. "
                 "Avviare con QT_QPA_PLATFORM=offscreen o sotto xvfb-run.\n");
    return 2;
  }
  if (qEnvironmentVariableIsSet(kChildEnv)) return runChild(argc, argv);
  return runParent(argc, argv);
}
