// office_bench: the program's slow spots on the demo office and on an office five years grown,
// side by side (median of several runs, and the ratio).
//
//   QT_QPA_PLATFORM=offscreen build/bench/office_bench --dir /tmp/offices [--runs 5] [--cap 60]
//
// The two offices are made once with calvasto-initdb and kept in --dir (or $CALVASTO_BENCH_DIR),
// so later runs start at once. Each office is measured by this same program started again as the
// program itself (from its working folder, logged in as Rossi): it prints one line per operation
// and the parent collects them. An operation that runs longer than --cap seconds is stopped with
// its process (">N s" in the table) and the measuring goes on after it; one that takes more than
// 10 s is run once only.
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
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
#include "controls/lookup.h"
#include "dal/dal.h"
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
const double kRepeatLimitMs = 10000;

const char *kWindows[] = {"Clienti",          "Rapportini",        "Agenda",
                          "Attivita",         "Gestione_Scadenze", "Analisi_Scadenze",
                          "VirtualDesktop",   "Desktop_Clienti",   "Bozze",
                          "Fatture",          "Pratiche",          "Posta_Ricevuta",
                          "Rapportini_Validazione", "Analisi_Dipendenti"};

// ------------------------------------------------------------------------------------------
// The measured side: the program itself, driven as the tests drive it.

// No box may stop a run: every question is answered No (an alert then opens nothing).
class SilentBoxes : public Ui::MessageBoxService {
 public:
  Ui::Answer show(const Ui::MessageBoxRequest &r) override {
    std::fprintf(stderr, "box: %s: %s\n", qPrintable(r.title), qPrintable(r.text));
    return Ui::Answer::No;
  }
  bool input(const QString &, const QString &, QString &) override { return false; }
};

struct Operation {
  QString name;
  std::function<void()> run;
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

std::vector<Operation> operations() {
  std::vector<Operation> ops;
  ops.push_back({QStringLiteral("Parcellazione: elenco rapportini"), [] {
                   DAL::Recordset rs =
                       DAL::OpenRecordset(Billing::GetBaseRapportiniQuery(selezione()) + Billing::kOrdineLista);
                   if (rs.Eof()) std::fprintf(stderr, "nessun rapportino da fatturare\n");
                 }});
  ops.push_back({QStringLiteral("Parcellazione: CalcolaTotali"), [] {
                   static std::optional<QList<qint32>> scelti;
                   if (!scelti) {
                     scelti.emplace();
                     DAL::Recordset rs = DAL::OpenRecordset(Billing::GetBaseRapportiniQuery(selezione()));
                     for (; !rs.Eof(); rs.MoveNext()) {
                       const qint32 id = rs.Fields(QStringLiteral("ID")).toInt();
                       if (!scelti->contains(id)) *scelti << id;
                     }
                   }
                   Billing::Selezione s = selezione();
                   s.scelti = *scelti;
                   Billing::CalcolaTotali(s);
                 }});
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
void closeAfter(const QString &operation) {
  if (operation.startsWith(QLatin1String("apre "))) WindowRegistry::instance().unload(operation.mid(5));
  QCoreApplication::processEvents();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void report(const QString &name, double ms) {
  std::printf("RESULT\t%s\t%.3f\n", qPrintable(name), ms);
  std::fflush(stdout);
}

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

  void measure() {
    if (!loginOnly_) {
      const std::vector<Operation> ops = operations();
      for (int i = from_; i < static_cast<int>(ops.size()); ++i) {
        std::printf("BEGIN\t%d\t%s\n", i, qPrintable(ops[i].name));
        std::fflush(stdout);
        std::vector<double> times;
        double total = 0;
        for (int r = 0; r < runs_; ++r) {
          QElapsedTimer t;
          t.start();
          try {
            ops[i].run();
          } catch (const DAL::DbError &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(ops[i].name), qPrintable(e.description));
          }
          times.push_back(t.nsecsElapsed() / 1e6);
          closeAfter(ops[i].name);
          total += times.back();
          if (total > kRepeatLimitMs) break;
        }
        report(ops[i].name, median(times));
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
  static SilentBoxes boxes;
  Ui::setMessageBoxService(&boxes);
  return CalvastoApp::run(argc, argv, [&](QApplication &app) {
    app.installEventFilter(new Driver(loginOnly, from, runs));
  });
}

// ------------------------------------------------------------------------------------------
// The measuring side: makes the offices, runs the program on each, prints the table.

struct Office {
  QString label, dir;
};

bool makeOffice(const QString &dir, bool grown) {
  if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("Vazazuru_Ravarad.mdb")))) return true;
  QStringList args{"--demo", "--password", "demo", "--demo-password", "demo"};
  if (grown) args << "--office-scale" << "--seed" << "1";
  args << dir;
  std::fprintf(stderr, "creo %s...\n", qPrintable(dir));
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QStringLiteral(CALVASTO_INITDB), args);
  return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs the program on the office until every operation has a figure; an operation over the
// cap gets a negative figure (stopped).
std::map<QString, double> measureOffice(const Office &o, const QString &mode, int runs, int capSeconds,
                                        std::vector<QString> *order) {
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
  p.addOptions({dir, runs, cap});
  p.process(app);
  if (p.value(dir).isEmpty()) {
    std::fprintf(stderr, "Indicare --dir (o CALVASTO_BENCH_DIR).\n");
    return 2;
  }
  const QDir base(p.value(dir));
  const std::vector<Office> offices = {{QStringLiteral("studio ampliato"), base.filePath(QStringLiteral("ampliato"))},
                                       {QStringLiteral("demo"), base.filePath(QStringLiteral("demo"))}};
  for (size_t i = 0; i < offices.size(); ++i)
    if (!makeOffice(offices[i].dir, i == 0)) {
      std::fprintf(stderr, "Impossibile creare %s\n", qPrintable(offices[i].dir));
      return 1;
    }
  const int n = std::max(1, p.value(runs).toInt());
  const int capSeconds = std::max(1, p.value(cap).toInt());
  std::vector<QString> order;
  std::vector<std::map<QString, double>> results(offices.size());
  for (size_t i = 0; i < offices.size(); ++i) {
    // Login is measured once per start of the program: started again for each run.
    std::vector<double> logins;
    for (int r = 0; r < n; ++r) {
      const auto one = measureOffice(offices[i], QStringLiteral("login"), 1, capSeconds, nullptr);
      const auto it = one.find(QStringLiteral("accesso fino al desktop"));
      if (it != one.end()) logins.push_back(it->second);
    }
    results[i] = measureOffice(offices[i], QStringLiteral("all"), n, capSeconds, &order);
    if (!logins.empty()) results[i][QStringLiteral("accesso fino al desktop")] = median(logins);
  }
  std::printf("\n%-42s %14s %14s %10s\n", qPrintable(QStringLiteral("mediana di %1 esecuzioni").arg(n)),
              "studio ampliato", "demo", "rapporto");
  for (const QString &name : order) {
    const double big = results[0].count(name) ? results[0][name] : 0;
    const double demo = results[1].count(name) ? results[1][name] : 0;
    QString ratio = QStringLiteral("-");
    if (big > 0 && demo > 0) ratio = QStringLiteral("%1x").arg(big / demo, 0, 'f', 1);
    if (big < 0 && demo > 0) ratio = QStringLiteral(">%1x").arg(-big / demo, 0, 'f', 0);
    std::printf("%-42s %14s %14s %10s\n", qPrintable(name), qPrintable(figure(big)), qPrintable(figure(demo)),
                qPrintable(ratio));
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsSet(kChildEnv)) return runChild(argc, argv);
  return runParent(argc, argv);
}
