#include "startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>
#include <mutex>
#include <optional>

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

namespace {

QString loginStatement(LoginRead what) {
  switch (what) {
    case LoginRead::Configurazione:
      return QStringLiteral("SELECT * FROM CONF_APPLICATION");
    case LoginRead::Studio:
      return QStringLiteral("SELECT * FROM STUDIO");
    case LoginRead::Operatori:
      return QStringLiteral("SELECT E.COGNOME,A.EMPLOYEE_ID  FROM ") +
             QStringLiteral("ACCESSO A INNER JOIN EMPLOYEE E ON A.EMPLOYEE_ID=E.EMPLOYEE_ID ") +
             QStringLiteral("WHERE STATO");
  }
  return QString();
}

constexpr std::array kLoginReads{LoginRead::Configurazione, LoginRead::Studio, LoginRead::Operatori};

struct ReadAhead {
  std::mutex lock;
  std::array<std::optional<DAL::Recordset>, kLoginReads.size()> rows;
};

ReadAhead &readAhead() {
  static ReadAhead r;
  return r;
}

}  // namespace

void readAheadOfLogin() {
  for (LoginRead what : kLoginReads) {
    std::optional<DAL::Recordset> rows;
    try {
      rows = DAL::OpenRecordset(loginStatement(what));
    } catch (const std::exception &) {
      continue;  // read again when taken, where the failure is reported
    }
    const std::lock_guard<std::mutex> hold(readAhead().lock);
    readAhead().rows[size_t(what)] = std::move(rows);
  }
}

DAL::Recordset loginRead(LoginRead what) {
  std::optional<DAL::Recordset> ahead;
  {
    const std::lock_guard<std::mutex> hold(readAhead().lock);
    ahead.swap(readAhead().rows[size_t(what)]);
  }
  return ahead ? std::move(*ahead) : DAL::OpenRecordset(loginStatement(what));
}

void forgetReadAhead() {
  const std::lock_guard<std::mutex> hold(readAhead().lock);
  for (std::optional<DAL::Recordset> &rows : readAhead().rows) rows.reset();
}

bool noSessionBusToFind() {
  if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) return false;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) return false;
  // libdbus looks in its own folder first, then along the PATH.
  return !QFileInfo::exists(QStringLiteral("/usr/bin/dbus-launch")) &&
         QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
}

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
