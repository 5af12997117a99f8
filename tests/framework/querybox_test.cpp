#include <gtest/gtest.h>

#include "boxes.h"
#include "dal/dal.h"
#include "testdb.h"
#include "ui/msgbox.h"

TEST(QueryErrorBox, FailedStatementShowsOneBoxAndReachesTheCaller) {
  TestDb t;
  RecordingBoxes boxes;
  boxes.answer(Ui::Answer::Ok);
  auto err = DAL::ExecuteSQL("SELEC 1");
  ASSERT_TRUE(err.has_value());
  ASSERT_EQ(boxes.count(), 1);
  const auto &box = boxes.last();
  EXPECT_TRUE(box.text.startsWith("Errore nell'esecuzione della query : "));
  EXPECT_TRUE(box.text.endsWith("\rSELEC 1"));
  EXPECT_EQ(box.icon, Ui::Icon::None);
  EXPECT_EQ(box.buttons, Ui::Buttons::Ok);
  EXPECT_EQ(box.title, Ui::applicationTitle());
  EXPECT_FALSE(DAL::ExecuteSQL("DELETE FROM CATEGORIE").has_value());
  EXPECT_EQ(boxes.count(), 1);
}
