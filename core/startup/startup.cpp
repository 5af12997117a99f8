#include "startup.h"

#include <QApplication>

#include "dal/dal.h"
#include "startup/configurazione.h"
#include "startup/login.h"
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

bool InizializzaDizionari() {
  Configurazione().RemoveAll();
  OperatoreCorrente().RemoveAll();
  Promemoria().RemoveAll();
  for (const char *key : {"Employee_Id", "Cognome", "Nome"})
    OperatoreCorrente().setItem(QString::fromLatin1(key), QString(""));
  return CaricaConfigurazione();
}

namespace Startup {

int run(QApplication &app) {
  // The program ends by its own commands (Esci, closing the frame or the login window), not
  // when a window happens to be the last one visible.
  app.setQuitOnLastWindowClosed(false);
  int rc = 1;
  {
    Login login;
    // Taken this late, the icon is drawn on a second processor while the window is built; its
    // load step may already show a box, which carries it.
    QApplication::setWindowIcon(Ui::programIcon());
    if (login.Load() && !programEnded()) {
      login.show();
      rc = exec(app);
    }
    WindowRegistry::instance().reset();
    Main::destroyInstance();
  }
  DAL::ChiudiConnessione();
  return rc;
}

}  // namespace Startup
