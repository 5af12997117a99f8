#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <memory>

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

// The box the program really shows: what was asked, and wide enough that a window manager's
// title bar (bold title, window icon, three buttons) need not cut the title short.
TEST(ProductionBox, CarriesTheRequestAndRoomForItsWholeTitle) {
  struct Case {
    Ui::MessageBoxRequest request;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
  } cases[] = {
      {{"Selezionare L'operatore", "Operatore Mancante", Ui::Icon::Exclamation, Ui::Buttons::Ok},
       QMessageBox::Warning,
       QMessageBox::Ok},
      {{"Riga uno\rRiga due", "Campo \"Conferma Password\" Errato", Ui::Icon::Critical, Ui::Buttons::YesNo},
       QMessageBox::Critical,
       QMessageBox::Yes | QMessageBox::No},
      {{"Un testo lungo che da solo basterebbe a fare largo il riquadro, ben oltre il suo titolo.", "Ok",
        Ui::Icon::None, Ui::Buttons::OkCancel},
       QMessageBox::NoIcon,
       QMessageBox::Ok | QMessageBox::Cancel},
  };
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.request.title.toStdString());
    const std::unique_ptr<QMessageBox> box = Ui::makeMessageBox(c.request);
    box->show();
    EXPECT_EQ(box->windowTitle(), c.request.title);
    EXPECT_EQ(box->text(), QString(c.request.text).replace('\r', '\n'));
    EXPECT_EQ(box->icon(), c.icon);
    EXPECT_EQ(box->standardButtons(), c.buttons);
    const int titleBar = QFontMetrics(titleFont).horizontalAdvance(c.request.title) + 24 + 3 * 32;
    EXPECT_GE(box->width(), titleBar);
    box->hide();
  }
}
