#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

#include "controls/dtpicker.h"

namespace {

// Keys as the user types them, one press and release each, into the picker's box.
void type(DTPicker &picker, const QString &keys) {
  QDateTimeEdit *edit = picker.editor();
  for (const QChar c : keys) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &release);
  }
}

void cursorAt(DTPicker &picker, int position) {
  QLineEdit *line = picker.editor()->findChild<QLineEdit *>();
  ASSERT_TRUE(line);
  line->deselect();
  line->setCursorPosition(position);
}

// The whole text selected, as Tab into the box or Ctrl+A leaves it.
void selectAll(DTPicker &picker) {
  QLineEdit *line = picker.editor()->findChild<QLineEdit *>();
  ASSERT_TRUE(line);
  line->selectAll();
}

}  // namespace

TEST(TypingOver, ATimeTypedOverTheWholeBoxReplacesWhatItShows) {
  const struct {
    int format;
    const char *custom;
    QTime shown;
    const char *typed;
    QTime expected;
  } cases[] = {
      {DTPicker::dtpCustom, "HH:mm", QTime(0, 0), "01:10", QTime(1, 10)},
      {DTPicker::dtpCustom, "HH:mm", QTime(3, 45), "01:10", QTime(1, 10)},
      {DTPicker::dtpCustom, "HH:mm", QTime(23, 59), "0110", QTime(1, 10)},
      {DTPicker::dtpCustom, "HH:mm", QTime(3, 45), "12:05", QTime(12, 5)},
      {DTPicker::dtpTime, nullptr, QTime(0, 0), "01:10", QTime(1, 10)},
      {DTPicker::dtpTime, nullptr, QTime(9, 30), "01:10", QTime(1, 10)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(QString("%1 over %2").arg(c.typed, c.shown.toString()).toStdString());
    DTPicker picker;
    picker.setFormat(c.format);
    if (c.custom) picker.setCustomFormat(c.custom);
    picker.setValue(c.shown);
    picker.show();
    selectAll(picker);
    type(picker, c.typed);
    EXPECT_EQ(picker.time().toString(), c.expected.toString());
  }
}

TEST(TypingOver, TypingAtTheCaretOrOverADateKeepsItsOwnWay) {
  // Digits typed at the caret go in there: the minutes retyped after their first digit is gone.
  DTPicker time(DTPicker::dtpCustom);
  time.setCustomFormat("HH:mm");
  time.setValue(QTime(3, 45));
  time.show();
  cursorAt(time, 4);
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(time.editor(), &back);
  type(time, "2");
  EXPECT_EQ(time.time().toString(), "03:25:00");

  // A whole date typed over another one, separators included.
  DTPicker date;
  date.setValue(QDate(2024, 3, 11));
  date.show();
  selectAll(date);
  type(date, "05/12/2023");
  EXPECT_EQ(date.date().toString(Qt::ISODate), "2023-12-05");
}
