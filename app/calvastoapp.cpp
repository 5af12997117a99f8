#include "calvastoapp.h"

#include <dlfcn.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <thread>

#include "agenda/agendawindows.h"
#include "analyses/analyseswindows.h"
#include "billing/billingwindows.h"
#include "deadlines/deadlineswindows.h"
#include "messages/messageswindows.h"
#include "registries/registrieswindows.h"
#include "startup/corewindows.h"
#include "startup/startup.h"
#include "timereports/timereportswindows.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "websvc/webengineview.h"

namespace CalvastoApp {

namespace {

// The login window's first text makes Qt read fontconfig's setting files, the longest single
// step before the window shows. A second processor reads them meanwhile, while the application
// connects to the display and the libraries register their windows; Qt then finds them read.
// fontconfig is loaded with Qt GUI, and its start may run on any thread.
class FontSettingsReader {
 public:
  FontSettingsReader() {
    if (auto init = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit"))) thread_ = std::thread(init);
  }
  ~FontSettingsReader() { wait(); }
  void wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace

int run(int &argc, char **argv, const std::function<void(QApplication &)> &beforeLogin) {
  FontSettingsReader fonts;
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Calvasto"));
  QApplication::setOrganizationName(QStringLiteral("Orvix srl"));
  QTranslator qtItalian;
  if (qtItalian.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtItalian);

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
  fonts.wait();
  return Startup::run(app);
}

}  // namespace CalvastoApp
