#include <QPushButton>

#include "dal/dal.h"
#include "startup/login.h"
#include "startup_fixture.h"

namespace {

using StartupRunTest = StartupTest;

TEST_F(StartupRunTest, MissingDatabaseEndsBeforeTheLoginWindow) {
  DAL::ChiudiConnessione();
  DAL::setDatabasePath(QDir(db.dir()).filePath("nessuno.mdb"));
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

}  // namespace
