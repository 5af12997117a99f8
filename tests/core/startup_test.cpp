/*
 * Tests the start-up path. A database file that cannot be found makes run return 1 after one
 * critical box, before any login or main window exists. The login window's exit button ends the
 * program. The session-bus check reports no bus only when none of three ways to reach one is
 * present. That last test rewrites three process environment variables and puts each back as it
 * found it.
 */
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "startup/startup.h"

#include "dal/dal.h"
#include "startup/login.h"
#include "startup_fixture.h"

namespace {

using StartupRunTest = StartupTest;

TEST_F(StartupRunTest, MissingDatabaseEndsBeforeTheLoginWindow) {
  // The connection is closed first so that the next open goes to the path set below, a file the
  // test never writes.
  DAL::ChiudiConnessione();
  DAL::setDatabasePath(QDir(db.dir()).filePath("nessuno.mdb"));
  // The answer is queued before run, which shows its critical box modally and would otherwise wait
  // for the operator.
  boxes.answer(Ui::Answer::Ok);
  EXPECT_EQ(Startup::run(*qApp), 1);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
  EXPECT_FALSE(Login::existing());
  EXPECT_FALSE(Main::existing());
}

TEST_F(StartupRunTest, EsciOnTheLoginWindowEndsTheProgram) {
  Login login;
  ASSERT_TRUE(login.Load());
  login.show();
  login.findChild<QPushButton *>("Command2")->click();
  EXPECT_TRUE(Startup::programEnded());
  EXPECT_FALSE(Main::existing());
}

// The session bus counts as not to be found only when neither an address, nor the user's bus at its
// usual place, nor a dbus-launch to start one is there: the accessibility bridge must keep any bus
// it could reach.
TEST(SessionBus, NotToBeFoundOnlyWhenNoWayToOneIsThere) {
  // With dbus-launch at this fixed place a bus could be started in every case, so the "nothing"
  // case could never hold.
  if (QFile::exists("/usr/bin/dbus-launch")) GTEST_SKIP() << "dbus-launch installed: a bus can always be started";
  const char *names[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"};
  QList<std::pair<bool, QByteArray>> saved;
  // Whether each variable was set is kept apart from its value, so a variable unset before the
  // test is unset again rather than left empty.
  for (const char *n : names) saved.append({qEnvironmentVariableIsSet(n), qgetenv(n)});
  QTemporaryDir runtime, bin;
  const auto touch = [](const QString &path, bool executable) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  };
  struct Case {
    const char *what;
    bool address, userBus, launcher, none;
  } cases[] = {
      {"an address given", true, false, false, false},
      {"the user's bus", false, true, false, false},
      {"dbus-launch along the PATH", false, false, true, false},
      {"nothing", false, false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from empty folders; the files one case creates would otherwise still be
    // found by the next.
    QFile::remove(runtime.filePath("bus"));
    QFile::remove(bin.filePath("dbus-launch"));
    if (c.address)
      qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nessun/bus");
    else
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // PATH names only the temporary bin folder, so the only launcher that can be found is the one
    // a case creates there.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("PATH", bin.path().toLocal8Bit());
    if (c.userBus) touch(runtime.filePath("bus"), false);
    if (c.launcher) touch(bin.filePath("dbus-launch"), true);
    EXPECT_EQ(Startup::noSessionBusToFind(), c.none);
  }
  // Restores the three variables in the order of names.
  for (int i = 0; i < 3; ++i) {
    if (saved[i].first)
      qputenv(names[i], saved[i].second);
    else
      qunsetenv(names[i]);
  }
}

}  // namespace
