#include <QApplication>
#include <QComboBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "registries/registrieswindows.h"
#include "startup/corewindows.h"
#include "startup/login.h"
#include "startup/startup.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"
#include "websvc/webengineview.h"

namespace {

// For documentation screenshots only: when CALVASTO_AUTOLOGIN_SCREENSHOT names a PNG file, the
// program logs in as CALVASTO_AUTOLOGIN_OPERATORE with CALVASTO_AUTOLOGIN_PASSWORD (both
// required, nothing built in), saves a picture of the main window there and ends.
void scheduleScreenshot() {
  const QString file = qEnvironmentVariable("CALVASTO_AUTOLOGIN_SCREENSHOT");
  if (file.isEmpty()) return;
  const QString operatore = qEnvironmentVariable("CALVASTO_AUTOLOGIN_OPERATORE");
  const QString password = qEnvironmentVariable("CALVASTO_AUTOLOGIN_PASSWORD");
  if (operatore.isEmpty() || password.isEmpty()) {
    std::fprintf(stderr, "CALVASTO_AUTOLOGIN_OPERATORE e CALVASTO_AUTOLOGIN_PASSWORD sono obbligatorie\n");
    QTimer::singleShot(0, [] { Startup::EndProgram(2); });
    return;
  }
  // A message box left open (wrong password, missing file) must not hold the run for ever.
  QTimer::singleShot(60000, [] {
    std::fprintf(stderr, "schermata non acquisita entro 60 secondi\n");
    Startup::EndProgram(3);
  });
  QTimer::singleShot(500, [file, operatore, password] {
    Login *login = Login::existing();
    if (!login) return Startup::EndProgram(2);
    auto *combo = login->findChild<QComboBox *>(QStringLiteral("Operatore"));
    combo->setCurrentIndex(combo->findText(operatore));
    login->findChild<QLineEdit *>(QStringLiteral("Password"))->setText(password);
    // Scheduled before the click: a box shown by a refused login must not hold the check up.
    QTimer::singleShot(1500, [file] {
      Main *main = Main::existing();
      if (!main || !main->isVisible()) {
        std::fprintf(stderr, "accesso non riuscito\n");
        return Startup::EndProgram(2);
      }
      // CALVASTO_AUTOLOGIN_WINDOW names a window to open first, as its menu entry does.
      const QString window = qEnvironmentVariable("CALVASTO_AUTOLOGIN_WINDOW");
      if (!window.isEmpty()) WindowRegistry::instance().show(window);
      // CALVASTO_AUTOLOGIN_MENU names a menu of the menu bar to show open in the picture.
      const QString menuTitle = qEnvironmentVariable("CALVASTO_AUTOLOGIN_MENU");
      if (!menuTitle.isEmpty())
        for (QAction *a : main->menuBar()->actions())
          if (a->menu() && a->text().remove(QLatin1Char('&')) == menuTitle)
            main->menuBar()->setActiveAction(a);
      QTimer::singleShot(700, [file, main] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            0, main->x(), main->y(), main->frameGeometry().width(), main->frameGeometry().height());
        const bool saved = shot.save(file, "PNG");
        if (!saved) std::fprintf(stderr, "impossibile salvare %s\n", qPrintable(file));
        Startup::EndProgram(saved ? 0 : 2);
      });
    });
    login->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
  });
}

}  // namespace

int main(int argc, char **argv) {
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  WebSvc::prepareProcess();
  QApplication app(argc, argv);
  WebSvc::install();
  QApplication::setApplicationName(QStringLiteral("Calvasto"));
  QApplication::setOrganizationName(QStringLiteral("Orvix srl"));
  QTranslator qtItalian;
  if (qtItalian.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtItalian);

  Ui::installQueryErrorBox();
  // Every library registers its windows before the login window opens.
  registerCoreWindows();
  registerRegistriesWindows();

  scheduleScreenshot();
  return Startup::run(app);
}
