#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <ctime>

#include "localzone.h"
#include "boxes.h"
#include "controls/dtpicker.h"
#include "dal/literals.h"

namespace {

void key(QWidget *w, int k, const QString &text = {}) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
}

void type(QWidget *w, const QString &text) {
  for (const QChar c : text) key(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_Slash, QString(c));
}

void leave(QWidget *w) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(w, &out);
}

enum class End { Enter, Leave };

// A date typed as a whole, from a box that already shows another date.
TEST(DTPickerTyping, WholeDatesAreReadAsTypedAndMissingDaysRefused) {
  struct Case {
    QDate shown;
    const char *typed;
    End end;
    QDate expected;       // the box's value afterwards
    const char *refusal;  // the box's text, empty when accepted
  };
  const Case cases[] = {
      {QDate(2026, 11, 15), "31122026", End::Enter, QDate(2026, 12, 31), ""},
      {QDate(2027, 2, 28), "31032027", End::Leave, QDate(2027, 3, 31), ""},
      {QDate(2026, 11, 15), "31/12/2026", End::Leave, QDate(2026, 12, 31), ""},
      {QDate(2026, 11, 15), "31/12/26", End::Enter, QDate(2026, 12, 31), ""},
      {QDate(2026, 1, 10), "1/3/2027", End::Enter, QDate(2027, 3, 1), ""},
      {QDate(2027, 1, 10), "29/02/2028", End::Leave, QDate(2028, 2, 29), ""},
      {QDate(2027, 1, 10), "29/02/2027", End::Enter, QDate(2027, 1, 10), "Il giorno 29/02/2027 non esiste."},
      {QDate(2027, 2, 28), "31/02/2027", End::Leave, QDate(2027, 2, 28), "Il giorno 31/02/2027 non esiste."},
      {QDate(2027, 2, 28), "31022027", End::Enter, QDate(2027, 2, 28), "Il giorno 31/02/2027 non esiste."},
      {QDate(2027, 2, 28), "3113", End::Enter, QDate(2027, 2, 28),
       "\"3113\" non è una data: scriverla come gg/mm/aaaa."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    RecordingBoxes boxes;
    if (*c.refusal) boxes.answer(Ui::Answer::Ok);
    DTPicker picker;
    picker.setValue(c.shown);
    QDateTimeEdit *box = picker.editor();
    type(box, c.typed);
    EXPECT_EQ(box->findChild<QLineEdit *>()->text(), c.typed) << "the typed text is shown as typed";
    if (c.end == End::Enter)
      key(box, Qt::Key_Return);
    else
      leave(box);
    EXPECT_EQ(picker.date(), c.expected);
    EXPECT_EQ(box->text(), c.expected.toString("dd/MM/yyyy"));
    if (*c.refusal) {
      ASSERT_EQ(boxes.count(), 1);
      EXPECT_EQ(boxes.last().text, c.refusal);
      EXPECT_EQ(boxes.last().title, "Errore Immissione Data");
      EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
    } else {
      EXPECT_EQ(boxes.count(), 0);
    }
  }
}

// A "Salva" from the toolbar reads a date still being typed: the box keeps the focus meanwhile.
TEST(DTPickerTyping, ATypedDateNotYetLeftIsWhatIsWritten) {
  DTPicker picker;
  picker.setValue(QDate(2026, 11, 15));
  type(picker.editor(), "31122026");
  EXPECT_EQ(picker.boundLiteral(), "DateSerial(2026,12,31)");

  type(picker.editor(), "31022027");
  EXPECT_THROW(picker.boundLiteral(), DAL::ValueError);
  EXPECT_EQ(picker.date(), QDate(2026, 12, 31)) << "a refused day leaves the old value";
}

TEST(DTPickerTyping, EscapeDropsTheTypingAndArrowsStillStep) {
  DTPicker picker;
  picker.setValue(QDate(2026, 11, 15));
  QDateTimeEdit *box = picker.editor();
  type(box, "0101");
  key(box, Qt::Key_Escape);
  EXPECT_EQ(box->text(), "15/11/2026");
  EXPECT_EQ(picker.date(), QDate(2026, 11, 15));
  key(box, Qt::Key_Up);
  EXPECT_NE(picker.date(), QDate(2026, 11, 15)) << "the arrows step the section as before";
}

// Zones whose clock jumps at midnight have no local midnight on that day; a date is still a date.

TEST(DTPickerZone, TheDayTheClockSkipsMidnightIsKept) {
  LocalZone santiago("America/Santiago");
  const QDate changeDay(2020, 9, 6);  // 00:00 -> 01:00 there
  DTPicker picker;
  picker.setValue(QDate(2020, 9, 1));
  picker.setValue(changeDay);
  EXPECT_EQ(picker.date(), changeDay);
  EXPECT_EQ(picker.Value().toDate(), changeDay);
  EXPECT_EQ(picker.boundLiteral(), "DateSerial(2020,9,6)");

  picker.setValue(QDate(2020, 9, 1));
  picker.setBoundValue(QString("2020-09-06"));
  EXPECT_EQ(picker.date(), changeDay);

  picker.setValue(QDate(2020, 9, 1));
  type(picker.editor(), "06092020");
  key(picker.editor(), Qt::Key_Return);
  EXPECT_EQ(picker.date(), changeDay);
}

}  // namespace
