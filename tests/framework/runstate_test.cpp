#include <gtest/gtest.h>

#include <QDateTime>

#include "ui/mainwindow.h"
#include "ui/runstate.h"

// The two tests run in this order: what the first leaves set must not reach the second.
TEST(RunStateReset, ATestLeavesStateBehind) {
  OperatoreCorrente().setItem("Employee_Id", 7);
  Configurazione().setItem("Directory_Encyclopedia", "/archivio");
  Promemoria().setItem("12", QDateTime::currentDateTime());
  AllegaId() = 42;
  AllegaTipo() = 2;
  DirectoryArchivio() = "/archivio";
  PercentualeCassa() = 4;
  Main::ErrOnSave = true;
  Main::Cronometro_Attivo = true;
  EXPECT_TRUE(RunState::instance().errOnSave);  // the frame's flags are the run state's
}

TEST(RunStateReset, TheNextTestStartsClean) {
  EXPECT_EQ(OperatoreCorrente().Count(), 0);
  EXPECT_EQ(Configurazione().Count(), 0);
  EXPECT_EQ(Promemoria().Count(), 0);
  EXPECT_EQ(AllegaId(), 0);
  EXPECT_EQ(AllegaTipo(), 0);
  EXPECT_TRUE(DirectoryArchivio().isEmpty());
  EXPECT_EQ(PercentualeCassa(), 0);
  EXPECT_FALSE(Main::ErrOnSave);
  EXPECT_FALSE(Main::Cronometro_Attivo);
}
