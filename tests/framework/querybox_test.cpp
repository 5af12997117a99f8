#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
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

namespace {
// A key as the keyboard sends it to the box: to the control of the box that has the focus, or to
// the box itself when none has it.
void typeAtBox(QMessageBox *box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget *focus = QApplication::focusWidget();
  QTest::keyClick(focus && (focus == box || box->isAncestorOf(focus)) ? focus : box, key, modifiers);
}
// A button's click may come a moment after its key.
bool answeredWith(QMessageBox *box, QAbstractButton *button) {
  for (int i = 0; i < 50 && box->clickedButton() != button; ++i) QTest::qWait(20);
  return box->clickedButton() == button;
}
}  // namespace

// A question raised over whatever the user types takes no typed key: no button is the default
// or has the focus, and Space, Enter, Esc or a letter leave it unanswered, while Alt with a
// button's underlined letter answers it. An ordinary box answers Space on its focused button.
TEST(QuestionBox, AQuestionRaisedOverTypingTakesNoTypedKey) {
  Ui::MessageBoxRequest request{"Sono stati rilevati nuovi messaggi di posta per lei",
                                "Nuovo Messaggio Di Posta", Ui::Icon::None, Ui::Buttons::YesNo};
  {
    const std::unique_ptr<QMessageBox> ordinary = Ui::makeMessageBox(request);
    ordinary->show();
    QApplication::setActiveWindow(ordinary.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(ordinary.get()));
    auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    ASSERT_TRUE(focused);
    typeAtBox(ordinary.get(), Qt::Key_Space);
    EXPECT_TRUE(answeredWith(ordinary.get(), focused));
  }

  request.keysAnswer = false;
  const std::unique_ptr<QMessageBox> box = Ui::makeMessageBox(request);
  box->show();
  QApplication::setActiveWindow(box.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
  for (QAbstractButton *b : box->buttons()) {
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(qobject_cast<QPushButton *>(b)->isDefault());
  }
  QAbstractButton *yes = box->button(QMessageBox::Yes);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *name;
  } typed[] = {
      {Qt::Key_Space, Qt::NoModifier, "Space"},  {Qt::Key_Return, Qt::NoModifier, "Enter"},
      {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"}, {Qt::Key_Escape, Qt::NoModifier, "Esc"},
      {Qt::Key_S, Qt::NoModifier, "s"},         {Qt::Key_N, Qt::NoModifier, "n"},
      {Qt::Key_Y, Qt::ShiftModifier, "Y"},      {Qt::Key_Tab, Qt::NoModifier, "Tab"},
  };
  for (const auto &t : typed) {
    SCOPED_TRACE(t.name);
    typeAtBox(box.get(), t.key, t.modifiers);
    typeAtBox(box.get(), Qt::Key_Space);  // whatever Tab may have focused
    QTest::qWait(150);
    EXPECT_EQ(box->clickedButton(), nullptr);
    EXPECT_TRUE(box->isVisible());
  }
  const QKeySequence mnemonic = yes->shortcut();
  ASSERT_FALSE(mnemonic.isEmpty()) << yes->text().toStdString();
  EXPECT_TRUE(mnemonic[0].keyboardModifiers() & Qt::AltModifier);
  QTest::keySequence(box.get(), mnemonic);
  EXPECT_TRUE(answeredWith(box.get(), yes));
}
