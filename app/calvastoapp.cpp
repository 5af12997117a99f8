#include "calvastoapp.h"

#include <dlfcn.h>
#include <malloc.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <latch>
#include <thread>

#include "agenda/agendawindows.h"
#include "analyses/analyseswindows.h"
#include "billing/billingwindows.h"
#include "dal/dal.h"
#include "deadlines/deadlineswindows.h"
#include "messages/messageswindows.h"
#include "registries/registrieswindows.h"
#include "schematext.h"
#include "startup/corewindows.h"
#include "startup/startup.h"
#include "timereports/timereportswindows.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "websvc/webengineview.h"

namespace CalvastoApp {

namespace {

// Work the login window needs, done on a second processor while the application connects to the
// display and loads Qt's translations:
// - fontconfig's setting files, which Qt reads at the window's first text: the longest single
//   step before it shows (fontconfig is loaded with Qt GUI; its start may run on any thread);
// - the office file opened, and the schema's index list and the rows the window's load step
//   shows read, for that step. An office on a server is left to that step (the wait would only
//   move), and so is any failure: the step opens the office again and says what went wrong.
//   Nothing else uses the data layer until waitForOffice() returns;
// - on a thread of its own, the session bus connected: the platform's accessibility bridge
//   connects to it, and waits for it, at the first text a widget is given, well before the
//   window shows. Qt keeps one connection for the process, so the bridge finds this one (or
//   waits for it to finish). Where no bus runs, libdbus starts one with dbus-launch, forking: done
//   at start on a thread of its own, the fork copies the least memory and overlaps the
//   application's start instead of holding up the window's construction.
class AheadOfLogin {
 public:
  // Qt takes the first thread that asks for its own data as the main one: this one asks first.
  AheadOfLogin() {
    QThread::currentThread();
    if (bridgeUsesSessionBus()) {
      // Where no bus can be found, libdbus would still fork the whole process to look for
      // dbus-launch in every folder of the PATH. Told outright that there is none (here, before
      // any thread starts: the environment changes), the bridge gives up at once; processes
      // started from the program find no bus either way. Asked all the same on the thread: Qt's
      // own D-Bus thread starts there, not in the window's construction.
      if (Startup::noSessionBusToFind()) qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
      bus_ = std::thread([] { QDBusConnection::sessionBus(); });
    }
    thread_ = std::thread(&AheadOfLogin::work, this);
  }
  ~AheadOfLogin() {
    for (std::thread *t : {&bus_, &thread_})
      if (t->joinable()) t->join();
  }
  void waitForOffice() { officeRead_.wait(); }

 private:
  void work() {
    if (auto init = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit"))) init();
    readOffice();
    officeRead_.count_down();
  }

  static void readOffice() {
    try {
      if (DAL::serverOffice() || !QFileInfo::exists(DAL::databasePath())) return;
      DAL::connection();
      Schema::schemaIndexes();
      Startup::readAheadOfLogin();
    } catch (const std::exception &) {
      DAL::ChiudiConnessione();
    }
  }

  // The X11 and Wayland platforms bring the accessibility bridge; it takes the address in
  // AT_SPI_BUS_ADDRESS, when given, instead of asking the session bus.
  static bool bridgeUsesSessionBus() {
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS")) return false;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
  }

  std::latch officeRead_{1};
  std::thread bus_, thread_;
};

}  // namespace

int run(int &argc, char **argv, const std::function<void(QApplication &)> &beforeLogin) {
  // A long report frees and takes back large blocks on every page, a large office's window its
  // rows at every opening: kept by the process, they are not handed back to the system and
  // faulted in again each time.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  AheadOfLogin ahead;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Calvasto"));
  QApplication::setOrganizationName(QStringLiteral("Orvix srl"));
  Ui::drawProgramIconAhead();
  QTranslator qtItalian;
  if (qtItalian.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtItalian);
  ahead.waitForOffice();

  WebSvc::install();
  Ui::installQueryErrorBox();
  // Every library registers its windows before the login window opens.
  registerCoreWindows();
  registerRegistriesWindows();
  registerTimereportsWindows();
  registerAgendaWindows();
  registerBillingWindows();
  registerDeadlinesWindows();
  registerMessagesWindows();
  registerAnalysesWindows();

  Main::setPreloadAfterFirstPaint(true);
  if (beforeLogin) beforeLogin(app);
  return Startup::run(app);
}

}  // namespace CalvastoApp
