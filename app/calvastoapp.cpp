#include "calvastoapp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

int run(int &argc, char **argv, const std::function<void(QApplication &)> &beforeLogin) {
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
  return Startup::run(app);
}

}  // namespace CalvastoApp
