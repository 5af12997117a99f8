#include "startup.h"

#include <QApplication>

#include "app/configurazione.h"
#include "app/dictionaries.h"
#include "dal/dal.h"
#include "ui/login.h"
#include "ui/mainwindow.h"
#include "ui/windowregistry.h"

namespace {
bool &ended() {
  static bool e = false;
  return e;
}
// Set while run() is inside the event loop. Asking Qt to exit outside it would make every later
// event loop of the thread (modal windows included) return at once.
bool &looping() {
  static bool l = false;
  return l;
}
}  // namespace

bool InizializzaDizionari() {
  Configurazione().RemoveAll();
  OperatoreCorrente().RemoveAll();
  Promemoria().RemoveAll();
  for (const char *key : {"Employee_Id", "Cognome", "Nome"})
    OperatoreCorrente().setItem(QString::fromLatin1(key), QString(""));
  return CaricaConfigurazione();
}

namespace Startup {

void EndProgram(int code) {
  ended() = true;
  if (looping()) QCoreApplication::exit(code);
}

bool programEnded() { return ended(); }
void resetProgramEnded() { ended() = false; }

int run(QApplication &app) {
  // The program ends by its own commands (Esci, closing the frame or the login window), not
  // when a window happens to be the last one visible.
  app.setQuitOnLastWindowClosed(false);
  int rc = 1;
  {
    Login login;
    if (login.Load() && !programEnded()) {
      login.show();
      looping() = true;
      rc = app.exec();
      looping() = false;
    }
    WindowRegistry::instance().reset();
    Main::destroyInstance();
  }
  DAL::ChiudiConnessione();
  return rc;
}

}  // namespace Startup
