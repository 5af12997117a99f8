#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

#include "binders/typedinput.h"
#include "boxes.h"
#include "controls/dtpicker.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "interruptions.h"
#include "localzone.h"
#include "spinsteps.h"
#include "ui/form.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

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

// The box reached with Tab: its whole text selected, so what is typed replaces it.
void tabInto(QWidget *w) {
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(w, &in);
}

void chord(QWidget *w, int k, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, k, modifiers);
  QApplication::sendEvent(w, &press);
}

// Keys into a box: '<' Backspace, '>' Delete, '^' Home, '$' End, '{' Left, '}' Right, '['
// Shift+Left; 'A' Ctrl+A, 'V' Ctrl+V, 'I' Shift+Insert, 'X' Ctrl+X, 'D' Shift+Delete, 'C' Ctrl+C,
// 'N' Ctrl+Insert, 'Z' Ctrl+Z, 'R' Ctrl+Shift+Z, 'Y' Ctrl+Y; the others are typed.
void keys(QWidget *box, const QString &keys) {
  for (const QChar k : keys) {
    switch (k.unicode()) {
      case '<': key(box, Qt::Key_Backspace); break;
      case '>': key(box, Qt::Key_Delete); break;
      case '^': key(box, Qt::Key_Home); break;
      case '$': key(box, Qt::Key_End); break;
      case '{': key(box, Qt::Key_Left); break;
      case '}': key(box, Qt::Key_Right); break;
      case '[': chord(box, Qt::Key_Left, Qt::ShiftModifier); break;
      case 'A': chord(box, Qt::Key_A, Qt::ControlModifier); break;
      case 'V': chord(box, Qt::Key_V, Qt::ControlModifier); break;
      case 'I': chord(box, Qt::Key_Insert, Qt::ShiftModifier); break;
      case 'X': chord(box, Qt::Key_X, Qt::ControlModifier); break;
      case 'D': chord(box, Qt::Key_Delete, Qt::ShiftModifier); break;
      case 'C': chord(box, Qt::Key_C, Qt::ControlModifier); break;
      case 'N': chord(box, Qt::Key_Insert, Qt::ControlModifier); break;
      case 'Z': chord(box, Qt::Key_Z, Qt::ControlModifier); break;
      case 'R': chord(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); break;
      case 'Y': chord(box, Qt::Key_Y, Qt::ControlModifier); break;
      default: type(box, QString(k));
    }
  }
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
    tabInto(box);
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
  tabInto(picker.editor());
  type(picker.editor(), "31122026");
  EXPECT_EQ(picker.boundLiteral(), "DateSerial(2026,12,31)");

  tabInto(picker.editor());
  type(picker.editor(), "31022027");
  EXPECT_THROW(picker.boundLiteral(), DAL::ValueError);
  EXPECT_EQ(picker.date(), QDate(2026, 12, 31)) << "a refused day leaves the old value";
}

TEST(DTPickerTyping, EscapeDropsTheTypingAndArrowsStillStep) {
  DTPicker picker;
  picker.setValue(QDate(2026, 11, 15));
  QDateTimeEdit *box = picker.editor();
  tabInto(box);
  type(box, "0101");
  key(box, Qt::Key_Escape);
  EXPECT_EQ(box->text(), "15/11/2026");
  EXPECT_EQ(picker.date(), QDate(2026, 11, 15));
  key(box, Qt::Key_Up);
  EXPECT_NE(picker.date(), QDate(2026, 11, 15)) << "the arrows step the section as before";
}

// Typed over the whole box (reached with Tab), a time is read from the hour: "10:00", "1000",
// "930", the seconds when the box shows them.
TEST(DTPickerTyping, ATimeTypedOverTheBoxIsReadWhole) {
  struct Case {
    const char *format;
    const char *typed;
    const char *expected;  // the time afterwards, as the box shows it
  };
  const Case cases[] = {
      {"H:mm", "10:00", "10:00"},  {"H:mm", "10.15", "10:15"},       {"H:mm", "1000", "10:00"},
      {"H:mm", "930", "9:30"},     {"H:mm", "7", "7:00"},            {"HH:mm", "01:10", "01:10"},
      {"HH:mm", "10:", "10:00"},   {"HH:mm:ss", "1:10", "01:10:00"}, {"HH:mm:ss", "011005", "01:10:05"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(QString("%1 in %2").arg(c.typed, c.format).toStdString());
    DTPicker picker(DTPicker::dtpCustom);
    picker.setCustomFormat(c.format);
    picker.setValue(QTime(9, 30));
    QLineEdit *line = picker.editor()->findChild<QLineEdit *>();
    tabInto(picker.editor());
    type(picker.editor(), c.typed);
    EXPECT_EQ(line->text(), c.typed) << "the typed text is shown as typed";
    EXPECT_EQ(picker.time().toString(c.format), c.expected) << "the time follows the typing";
    leave(picker.editor());
    EXPECT_EQ(picker.editor()->text(), c.expected);
  }
}

// A date or a time is corrected as any text is: the keys edit the text at the caret, and the
// whole text is read when the box is left.
TEST(DTPickerTyping, ADateOrATimeIsCorrectedAtTheCaret) {
  struct Case {
    bool time;
    const char *keys;
    const char *text;      // the box's text before leaving it
    const char *expected;  // the value afterwards, as the box shows it
  };
  const Case cases[] = {
      {false, "$<<<<2027", "21/12/2027", "21/12/2027"}, {false, "^>>15", "15/12/2026", "15/12/2026"},
      {false, "${{{{{<1", "21/11/2026", "21/11/2026"},  {false, "$[[[[2030", "21/12/2030", "21/12/2030"},
      {true, "$<<05", "02:05", "02:05"},                {true, "^}>3", "03:45", "03:45"},
      {true, "$[[30", "02:30", "02:30"},                {true, "$<<", "02:", "02:00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys);
    RecordingBoxes boxes;  // none is expected
    DTPicker picker(c.time ? DTPicker::dtpCustom : DTPicker::dtpShortDate);
    if (c.time) {
      picker.setCustomFormat("HH:mm");
      picker.setValue(QTime(2, 45));
    } else {
      picker.setValue(QDate(2026, 12, 21));
    }
    QDateTimeEdit *box = picker.editor();
    keys(box, c.keys);
    EXPECT_EQ(box->findChild<QLineEdit *>()->text(), c.text);
    leave(box);
    EXPECT_EQ(box->text(), c.expected);
    EXPECT_EQ(boxes.count(), 0);
  }
}

// Once a correction has begun, paste, cut, copy, undo and redo act on the text being typed, as in
// any text box.
TEST(DTPickerTyping, PasteCutCopyAndUndoActOnTheTextBeingTyped) {
  struct Case {
    bool time;
    const char *clipboard;  // before the keys
    const char *keys;
    const char *text;      // the box's text before leaving it
    const char *expected;  // the value afterwards, as the box shows it
    const char *copied;    // the clipboard afterwards
  };
  const Case cases[] = {
      {false, "2027", "$<<<<V", "21/12/2027", "21/12/2027", "2027"},
      {false, "2027", "$<<<<I", "21/12/2027", "21/12/2027", "2027"},
      {false, "16/12/2026\n", "1AV", "16/12/2026", "16/12/2026", "16/12/2026\n"},
      {true, "05", "$<<V", "02:05", "02:05", "05"},
      {true, "", "$<[X", "02:", "02:00", "4"},
      {true, "", "$<[D", "02:", "02:00", "4"},
      {true, "", "$<AC", "02:4", "02:04", "02:4"},
      {true, "", "$<AN", "02:4", "02:04", "02:4"},
      {true, "", "$<<05Z", "02:", "02:00", ""},
      {true, "", "$<<05ZZ", "02:45", "02:45", ""},
      {true, "", "$<<05ZZRY", "02:05", "02:05", ""},
      {false, "2027", "$<<<<VZ2030", "21/12/2030", "21/12/2030", "2027"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys);
    RecordingBoxes boxes;  // none is expected
    QGuiApplication::clipboard()->setText(c.clipboard);
    DTPicker picker(c.time ? DTPicker::dtpCustom : DTPicker::dtpShortDate);
    if (c.time) {
      picker.setCustomFormat("HH:mm");
      picker.setValue(QTime(2, 45));
    } else {
      picker.setValue(QDate(2026, 12, 21));
    }
    QDateTimeEdit *box = picker.editor();
    keys(box, c.keys);
    EXPECT_EQ(box->findChild<QLineEdit *>()->text(), c.text);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
    leave(box);
    EXPECT_EQ(box->text(), c.expected);
    EXPECT_EQ(boxes.count(), 0);
  }
}

// A time that is none is said so when the box is left, and the time before the typing is back;
// a save finds it still typed, says so and leaves it to be corrected.
TEST(DTPickerTyping, ATimeThatIsNoneIsRefused) {
  RecordingBoxes boxes;
  QWidget window;
  auto *picker = new DTPicker(DTPicker::dtpTime, &window);
  picker->setValue(QTime(9, 30));
  tabInto(picker->editor());
  type(picker->editor(), "25:00");
  EXPECT_THROW(picker->boundLiteral(), DAL::ValueError);
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(commitTypedIn(&window));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "\"25:00\" non è un'ora: scriverla come hh:mm.");
  EXPECT_EQ(boxes.last().title, "Errore Immissione Ora");
  EXPECT_EQ(picker->editor()->findChild<QLineEdit *>()->text(), "25:00");
  EXPECT_TRUE(picker->isTyping());

  boxes.answer(Ui::Answer::Ok);
  leave(picker->editor());
  EXPECT_EQ(boxes.count(), 2);
  EXPECT_EQ(picker->time(), QTime(9, 30));
  EXPECT_EQ(picker->editor()->text(), "9:30");
  EXPECT_FALSE(commitTypedIn(&window)) << "the click that left the box does not save";
  QCoreApplication::processEvents();
  EXPECT_TRUE(commitTypedIn(&window)) << "nothing left being typed";
}

// A key that only changes the others, pressed alone in the middle of a date or a time (Shift
// before ':' and '/', AltGr, Caps Lock, Num Lock before the keypad's digits, a dead accent), ends
// nothing: what is typed around it is the value.
TEST(DTPickerTyping, KeysPressedAloneToChangeTheOthersEndNoTyping) {
  const struct {
    const char *name;
    int key;
  } alone[] = {{"Shift", Qt::Key_Shift},       {"AltGr", Qt::Key_AltGr},     {"Ctrl", Qt::Key_Control},
               {"Alt", Qt::Key_Alt},           {"Meta", Qt::Key_Meta},       {"Caps Lock", Qt::Key_CapsLock},
               {"Num Lock", Qt::Key_NumLock},  {"dead ^", Qt::Key_Dead_Circumflex}};
  RecordingBoxes boxes;
  boxes.allowAny();  // none is expected
  for (const auto &a : alone) {
    SCOPED_TRACE(a.name);
    DTPicker time(DTPicker::dtpTime);
    time.setValue(QTime(9, 30));
    tabInto(time.editor());
    type(time.editor(), "01");
    key(time.editor(), a.key);
    type(time.editor(), ":15");
    EXPECT_EQ(time.editor()->findChild<QLineEdit *>()->text(), "01:15");
    EXPECT_EQ(time.time(), QTime(1, 15));

    DTPicker date;
    date.setValue(QDate(2026, 11, 15));
    tabInto(date.editor());
    type(date.editor(), "18");
    key(date.editor(), a.key);
    type(date.editor(), "/12/2026");
    key(date.editor(), Qt::Key_Return);
    EXPECT_EQ(date.date(), QDate(2026, 12, 18));
    EXPECT_EQ(boxes.count(), 0);
    boxes.clear();
  }

  // The keypad's digits and separators (Num Lock on) type as the others do.
  DTPicker date;
  date.setValue(QDate(2026, 11, 15));
  tabInto(date.editor());
  for (const QChar c : QString("18/12/2026")) {
    QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_Slash, Qt::KeypadModifier,
                    QString(c));
    QApplication::sendEvent(date.editor(), &press);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
  QApplication::sendEvent(date.editor(), &enter);
  EXPECT_EQ(date.date(), QDate(2026, 12, 18));
}

// A text a save refused stays in the box selected whole, also when the box gets the focus back
// (the stock editor would show its value again there): what is typed next replaces it.
TEST(DTPickerTyping, ARefusedTextIsTypedOverWhole) {
  RecordingBoxes boxes;
  QWidget window;
  auto *picker = new DTPicker(&window);
  picker->setValue(QDate(2026, 12, 15));
  QLineEdit *line = picker->editor()->findChild<QLineEdit *>();
  for (const Qt::FocusReason back : {Qt::OtherFocusReason, Qt::MouseFocusReason, Qt::ActiveWindowFocusReason}) {
    SCOPED_TRACE(back);
    tabInto(picker->editor());
    type(picker->editor(), "31022027");
    boxes.answer(Ui::Answer::Ok);
    EXPECT_FALSE(commitTypedIn(&window));
    EXPECT_EQ(boxes.count(), 1);
    boxes.clear();
    QFocusEvent in(QEvent::FocusIn, back);
    QApplication::sendEvent(picker->editor(), &in);
    EXPECT_EQ(line->text(), "31022027");
    EXPECT_EQ(line->selectedText(), "31022027");
    boxes.allowAny();  // none is expected
    type(picker->editor(), "28/02/2027");
    EXPECT_EQ(line->text(), "28/02/2027");
    key(picker->editor(), Qt::Key_Return);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(picker->date(), QDate(2027, 2, 28));
    boxes.allowAny(false);
    picker->setValue(QDate(2026, 12, 15));
  }
}

// A window as on screen, built as every window is, shown and active: a text box holding the
// focus, a date, a time of "HH:mm" and another text box.
struct ShownWindow {
  Ui::Form window;
  QLineEdit *first = nullptr, *last = nullptr;
  DTPicker *date = nullptr, *time = nullptr;
  ShownWindow() {
    Forms::Grid(&window).add({{first, "Primo", "Primo:"},
                              {date, "Data", "Data:"},
                              {time, "Ora", "Ora:"},
                              {last, "Ultimo", "Ultimo:"}});
    date->setValue(QDate(2026, 12, 20));
    time->setFormat(DTPicker::dtpCustom);
    time->setCustomFormat("HH:mm");
    time->setValue(QTime(0, 0));
    window.show();
    QApplication::setActiveWindow(&window);
    first->setFocus(Qt::OtherFocusReason);
  }
};

QLineEdit *lineOf(DTPicker *picker) { return picker->editor()->findChild<QLineEdit *>(); }

// A click on the right half of a box, past the end of its text.
void clickRightHalf(DTPicker *picker) {
  QLineEdit *line = lineOf(picker);
  QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(line->width() - 5, line->height() / 2));
}

// Typed where the focus is, as on an Italian keyboard: Shift pressed alone before ':' and '/'.
void typeOnKeyboard(const QString &text) {
  for (const QChar c : text)
    QTest::keyClick(QApplication::focusWidget(), c.toLatin1(),
                    c == ':' || c == '/' ? Qt::ShiftModifier : Qt::NoModifier);
}

// A first click into a box that has not the focus selects its value whole, so a value typed then
// replaces it; a click into the box that has the focus puts the caret, to correct at it.
TEST(DTPickerClick, AFirstClickSelectsTheValueWholeALaterOnePutsTheCaret) {
  struct Case {
    bool time;
    const char *typed;
    const char *keys;       // typed after the second click
    const char *corrected;  // the value afterwards, as the box shows it
  };
  const Case cases[] = {
      {true, "01:30", "<<15", "01:15"},
      {true, "16:45", "<0", "16:40"},
      {false, "16/12/2026", "<<<<2027", "16/12/2027"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    RecordingBoxes boxes;  // none is expected
    ShownWindow w;
    DTPicker *picker = c.time ? w.time : w.date;
    QLineEdit *line = lineOf(picker);
    clickRightHalf(picker);
    ASSERT_EQ(QApplication::focusWidget(), picker->editor());
    EXPECT_EQ(line->selectedText(), line->text());
    typeOnKeyboard(c.typed);
    EXPECT_EQ(line->text(), c.typed);

    clickRightHalf(picker);
    EXPECT_FALSE(line->hasSelectedText());
    EXPECT_EQ(line->cursorPosition(), line->text().size());
    keys(picker->editor(), c.keys);
    QTest::keyClick(picker->editor(), Qt::Key_Tab);
    EXPECT_EQ(picker->editor()->text(), c.corrected);
    EXPECT_EQ(boxes.count(), 0);
  }
}

// The ways a box's value is stepped: the wheel, the arrows beside a time box, the keys Up and Down.
enum class Step { Wheel, Arrows, Keys };

void step(DTPicker *picker, Step how, int steps) {
  switch (how) {
    case Step::Wheel: return wheelOver(picker->editor(), steps);
    case Step::Arrows: return clickArrows(picker->editor(), steps);
    case Step::Keys:
      for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(picker->editor(), steps > 0 ? Qt::Key_Up : Qt::Key_Down);
      return;
  }
}

// A step while the value is being typed steps the value typed, read first: what the box shows
// is its value, and what a save writes.
TEST(DTPickerStep, AStepDuringACorrectionStepsTheValueTyped) {
  struct Case {
    bool time;
    const char *typed;
    Step how;
    int steps;
    const char *shown;  // afterwards
    const char *literal;
  };
  const Case cases[] = {
      {true, "02:40", Step::Wheel, 3, "02:43", "'2:43'"},
      {true, "02:10", Step::Arrows, 2, "02:12", "'2:12'"},
      {true, "02:10", Step::Keys, 2, "02:12", "'2:12'"},
      {true, "1000", Step::Keys, 1, "10:01", "'10:01'"},
      {false, "20/05/2027", Step::Wheel, 2, "20/05/2029", "DateSerial(2029,5,20)"},
      {false, "20052027", Step::Keys, -1, "20/05/2026", "DateSerial(2026,5,20)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    RecordingBoxes boxes;  // none is expected
    ShownWindow w;
    DTPicker *picker = c.time ? w.time : w.date;
    if (c.time) picker->setValue(QTime(3, 45));
    picker->editor()->setFocus(Qt::TabFocusReason);
    typeOnKeyboard(c.typed);
    step(picker, c.how, c.steps);
    EXPECT_EQ(lineOf(picker)->text(), c.shown);
    EXPECT_FALSE(picker->isTyping());
    EXPECT_EQ(picker->boundLiteral(), c.literal);
    QTest::keyClick(picker->editor(), Qt::Key_Tab);
    EXPECT_EQ(picker->editor()->text(), c.shown) << "left, the box keeps what it showed";
    EXPECT_EQ(picker->boundLiteral(), c.literal);
    EXPECT_EQ(boxes.count(), 0);
  }
}

// A text that is no value is not stepped: the box says so, as on leaving it, and keeps the text
// to be corrected.
TEST(DTPickerStep, ATextThatIsNoValueIsRefusedNotStepped) {
  struct Case {
    bool time;
    const char *typed;
    Step how;
    const char *refusal;
  };
  const Case cases[] = {
      {true, "25:00", Step::Wheel, "\"25:00\" non è un'ora: scriverla come hh:mm."},
      {true, "25:00", Step::Arrows, "\"25:00\" non è un'ora: scriverla come hh:mm."},
      {true, "25:00", Step::Keys, "\"25:00\" non è un'ora: scriverla come hh:mm."},
      {false, "31/02/2027", Step::Wheel, "Il giorno 31/02/2027 non esiste."},
      {false, "31/02/2027", Step::Keys, "Il giorno 31/02/2027 non esiste."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    RecordingBoxes boxes;
    ShownWindow w;
    DTPicker *picker = c.time ? w.time : w.date;
    picker->editor()->setFocus(Qt::TabFocusReason);
    typeOnKeyboard(c.typed);
    const QDateTime before = picker->editor()->dateTime();
    boxes.answer(Ui::Answer::Ok);
    step(picker, c.how, 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, c.refusal);
    EXPECT_EQ(boxes.last().title, c.time ? "Errore Immissione Ora" : "Errore Immissione Data");
    EXPECT_EQ(lineOf(picker)->text(), c.typed);
    EXPECT_EQ(picker->editor()->dateTime(), before) << "nothing stepped";
    EXPECT_TRUE(picker->isTyping());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.count(), 1) << "said once";
    QTest::keyClick(picker->editor(), Qt::Key_Escape);
    EXPECT_FALSE(picker->isTyping()) << "Esc takes the typing back";
  }
}

// The point of a box's text where a click puts the caret before the character at `index`: the
// middle of the stretch that does, or its pixel nearest to `near`.
QPoint caretPoint(QLineEdit *line, int index, std::optional<QPoint> near = std::nullopt) {
  const int y = line->height() / 2;
  int first = -1, last = -1;
  for (int x = 0; x < line->width(); ++x)
    if (line->cursorPositionAt(QPoint(x, y)) == index) {
      if (first < 0) first = x;
      last = x;
    }
  if (near) return QPoint(std::clamp(near->x(), first, last), y);
  return QPoint((first + last) / 2, y);
}

// A time refused on leaving its box, by Tab or by a click on another box, is said while the focus
// moves: its box takes the keyboard, which comes back once it has closed. The box reached is
// selected whole all the same, as Tab or a first click leaves it: what is typed replaces its value.
TEST(DTPickerClick, TheBoxReachedFromARefusedTimeIsTypedOverWhole) {
  enum class Reach { Tab, Click };
  struct Case {
    const char *name;
    Reach how;
    bool date;  // the date box reached, else the text box after the time
    const char *typed;
  };
  const Case cases[] = {
      {"Tab to a text box", Reach::Tab, false, "99"},
      {"click on a date box", Reach::Click, true, "01/02/2027"},
      {"click on a date box's start", Reach::Click, true, "01/02/2027"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBoxes boxes;
    boxes.takeKeyboard();
    boxes.giveKeyboardBackLater();
    ShownWindow w;
    w.last->setText("303,75");
    w.time->editor()->setFocus(Qt::TabFocusReason);
    typeOnKeyboard("25:00");
    boxes.answer(Ui::Answer::Ok);
    QWidget *reached = w.last;
    if (c.how == Reach::Tab) {
      QTest::keyClick(w.time->editor(), Qt::Key_Tab);
    } else {
      reached = w.date->editor();
      QLineEdit *line = lineOf(w.date);
      const QPoint at = QString(c.name).endsWith("start") ? caretPoint(line, 0)
                                                          : QPoint(line->width() - 5, line->height() / 2);
      QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, at);
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "\"25:00\" non è un'ora: scriverla come hh:mm.");
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == reached, 5000);
    typeOnKeyboard(c.typed);
    if (c.date) {
      EXPECT_EQ(lineOf(w.date)->text(), c.typed);
      QTest::keyClick(w.date->editor(), Qt::Key_Tab);
      EXPECT_EQ(w.date->date(), QDate(2027, 2, 1));
    } else {
      EXPECT_EQ(w.last->text(), c.typed);
    }
    EXPECT_EQ(w.time->time(), QTime(0, 0)) << "the time before the typing is back";
    EXPECT_EQ(boxes.count(), 1);
  }
}

// A drag, however short, selects what it covers, also as the first thing done in the box: what is
// typed then replaces what it covered. A click, even one that shook a little within a character,
// selects the whole value.
TEST(DTPickerClick, AShortDragSelectsWhatItCoversAClickTheWholeValue) {
  struct Case {
    bool time;
    int from, to;  // the caret's places under the press and the release
    int shake;     // pixels the mouse moves on its way, for a click
    const char *typed;
    const char *corrected;  // the value afterwards, as the box shows it
  };
  const Case cases[] = {
      {true, 4, 5, 0, "5", "03:15"},
      {true, 1, 0, 0, "1", "13:10"},
      {false, 4, 3, 0, "0", "20/02/2026"},
      {true, 4, 4, 2, "0215", "02:15"},
      {false, 1, 1, 2, "01012027", "01/01/2027"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(QString("%1 to %2").arg(c.from).arg(c.to).toStdString());
    RecordingBoxes boxes;  // none is expected
    ShownWindow w;
    w.time->setValue(QTime(3, 10));
    DTPicker *picker = c.time ? w.time : w.date;
    QLineEdit *line = lineOf(picker);
    const QPoint from = caretPoint(line, c.from);
    const QPoint to = c.from == c.to ? from + QPoint(c.shake, 0) : caretPoint(line, c.to, from);
    ASSERT_EQ(line->cursorPositionAt(to), c.to);
    ASSERT_LT((to - from).manhattanLength(), QApplication::startDragDistance()) << "a short drag";
    QTest::mousePress(line, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(line, to);
    QTest::mouseRelease(line, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_EQ(QApplication::focusWidget(), picker->editor());
    typeOnKeyboard(c.typed);
    QTest::keyClick(picker->editor(), Qt::Key_Tab);
    EXPECT_EQ(picker->editor()->text(), c.corrected);
    EXPECT_EQ(boxes.count(), 0);
  }
}

// Keys where the focus is, as a keyboard sends them: '[' Shift+Left, 'Z' Ctrl+Z, the others typed
// (Shift pressed alone before ':' and '/').
void keyboard(const QString &keys) {
  for (const QChar k : keys) {
    if (k == '[')
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
    else if (k == 'Z')
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    else
      typeOnKeyboard(QString(k));
  }
}

// The window losing the keyboard while a value is half typed in a box (another program in front,
// minimised, a menu, a message box) leaves the box as it was: its text, caret, selection and
// undo. What is typed next finishes the value; Esc takes the typing back to the value before.
TEST(DTPickerInterrupted, AValueHalfTypedIsFinishedOrTakenBackOnceTheWindowHasTheKeyboardAgain) {
  enum Kind { TimeHHmm, TimeHmm, Date, DateWithTick };
  struct Case {
    const char *name;
    Kind kind;
    const char *before;  // typed before the interruption
    const char *after;   // the keys after it
    const char *value;   // the box's text then, and its value's once left
  };
  const Case cases[] = {
      {"an hour, its minutes after", TimeHHmm, "14", ":30", "14:30"},
      {"an hour in a H:mm box", TimeHmm, "9", ":05", "9:05"},
      {"a day and month, the year after", Date, "18/12", "/2027", "18/12/2027"},
      {"a day that is no date yet", Date, "29/02", "/2028", "29/02/2028"},
      {"a date with its tick", DateWithTick, "18/12", "/2027", "18/12/2027"},
      {"the year selected, typed over", Date, "18/12/2027", "[[[[2030", "18/12/2030"},
      {"the typing undone, a time typed", TimeHHmm, "14:45", "Z09:15", "09:15"},
  };
  for (const Case &c : cases) {
    for (const Interruption &i : kInterruptions) {
      for (const bool esc : {false, true}) {
        SCOPED_TRACE(QString("%1, %2%3").arg(c.name, i.name, esc ? ", then Esc" : "").toStdString());
        RecordingBoxes boxes;  // none but the interruption's own
        ShownWindow w;
        auto *bar = new QMenuBar(&w.window);
        bar->addMenu("File")->addAction("Esci");
        w.window.layout()->setMenuBar(bar);
        const bool time = c.kind == TimeHHmm || c.kind == TimeHmm;
        DTPicker *picker = time ? w.time : w.date;
        if (c.kind == TimeHmm) picker->setFormat(DTPicker::dtpTime);
        if (c.kind == DateWithTick) picker->setCheckBox(true);
        QCoreApplication::processEvents();  // the window laid out again, its menu bar too
        QDateTimeEdit *box = picker->editor();
        QLineEdit *line = lineOf(picker);
        const QString shown = box->text();
        const QString literal = picker->boundLiteral();
        box->setFocus(Qt::TabFocusReason);
        typeOnKeyboard(c.before);
        const int caret = line->cursorPosition();

        interrupt(box, i.how, boxes);
        EXPECT_EQ(line->text().toStdString(), c.before) << "the text typed stays as typed";
        EXPECT_EQ(line->cursorPosition(), caret);
        EXPECT_TRUE(picker->isTyping());
        if (esc) {
          QTest::keyClick(box, Qt::Key_Escape);
          EXPECT_EQ(line->text().toStdString(), shown.toStdString());
          EXPECT_FALSE(picker->isTyping());
          EXPECT_EQ(picker->boundLiteral().toStdString(), literal.toStdString())
              << "the value before the typing";
        } else {
          keyboard(c.after);
          EXPECT_EQ(line->text().toStdString(), c.value);
          QTest::keyClick(box, Qt::Key_Tab);
          EXPECT_EQ(box->text().toStdString(), c.value);
          EXPECT_NE(QApplication::focusWidget(), box) << "Tab left the box";
        }
        EXPECT_EQ(boxes.count(), 0);
      }
    }
  }
}

// A window of the frame minimised with its own ▁ and restored, or hidden by another window's code
// and brought forward again, another window of the frame in front meanwhile: a date, a time or a
// date in a text box half typed (also in the window's last Tab stop, from which Tab goes round)
// keeps its text, and the keyboard comes back to it. The rest, typed wherever the keyboard is,
// makes the value; only Tab then leaves the box.
TEST(DTPickerInterrupted, AWindowOfTheFrameMinimisedByItsOwnButtonKeepsTheTypingAndTheKeyboard) {
  QWidget frame;
  auto *area = new QMdiArea(&frame);
  (new QVBoxLayout(&frame))->addWidget(area);
  frame.resize(900, 600);
  WindowRegistry &registry = WindowRegistry::instance();
  registry.setMdiArea(area);
  struct AreaGone {
    ~AreaGone() { WindowRegistry::instance().setMdiArea(nullptr); }
  } areaGone;
  auto *other = new Ui::Form;
  QLineEdit *altro = nullptr;
  Forms::Grid(other).add({{altro, "Altro", "Altro:"}});
  auto *window = new Ui::Form;
  QLineEdit *first = nullptr, *testo = nullptr;
  DTPicker *data = nullptr, *ora = nullptr;
  Forms::Grid(window).add({{first, "Primo", "Primo:"},
                           {data, "Data", "Data:"},
                           {testo, "Testo", "Data scritta:", Forms::DateTime},
                           {ora, "Ora", "Ora:"}});
  Input::checkOnLeave(testo, [] {
    Ui::MsgBox(QStringLiteral("Data non valida"), Ui::Buttons::Ok, QStringLiteral("Data"),
               Ui::Icon::Critical);
  });
  data->setValue(QDate(2026, 12, 20));
  ora->setFormat(DTPicker::dtpTime);
  ora->setValue(QTime(1, 0));
  frame.show();
  other->show();
  window->show();
  QApplication::setActiveWindow(&frame);
  QCoreApplication::processEvents();
  ASSERT_TRUE(window->subWindow());

  const struct {
    const char *name;
    QWidget *box;
    const char *before, *after, *value;
  } cases[] = {
      {"a date", data->editor(), "18/12", "/2027", "18/12/2027"},
      {"a date in a text box", testo, "29/02", "/2028", "29/02/2028"},
      {"a time in the last Tab stop", ora->editor(), "1", ":45", "1:45"},
  };
  const struct {
    const char *name;
    std::function<void(QWidget *box, RecordingBoxes &boxes)> away;
  } ways[] = {
      {"its own ▁",
       [](QWidget *box, RecordingBoxes &boxes) { interrupt(box, Away::OwnFrameMinimised, boxes); }},
      {"hidden by another window's code, then brought forward",
       [&](QWidget *, RecordingBoxes &) {
         window->hide();
         QCoreApplication::processEvents();
         EXPECT_EQ(area->activeSubWindow(), other->subWindow());
         window->show();
         area->setActiveSubWindow(window->subWindow());
       }},
  };
  for (const auto &way : ways) {
    for (const auto &c : cases) {
      SCOPED_TRACE(QString("%1, %2").arg(way.name, c.name).toStdString());
      RecordingBoxes boxes;  // none
      auto *line = qobject_cast<QLineEdit *>(c.box);
      if (!line) line = c.box->findChild<QLineEdit *>();
      c.box->setFocus(Qt::TabFocusReason);
      QCoreApplication::processEvents();
      typeOnKeyboard(c.before);
      way.away(c.box, boxes);
      QCoreApplication::processEvents();
      EXPECT_EQ(QApplication::focusWidget(), c.box);
      EXPECT_EQ(line->text().toStdString(), c.before);
      typeOnKeyboard(c.after);
      EXPECT_EQ(line->text().toStdString(), c.value);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCoreApplication::processEvents();
      EXPECT_NE(QApplication::focusWidget(), c.box) << "Tab left the box";
      EXPECT_EQ(line->text().toStdString(), c.value);
      EXPECT_EQ(boxes.count(), 0);
    }
  }
  EXPECT_EQ(data->date(), QDate(2027, 12, 18));
  EXPECT_EQ(ora->time(), QTime(1, 45));
  EXPECT_EQ(DAL::SqlValueTextBox(testo), "DateSerial(2028,2,29)");
}

// A box that takes no keys (its tick left off) is no Tab stop: the tick is, Tab going round the
// window included, and the box is one again once ticked.
TEST(DTPickerTab, AnUntickedBoxIsNoStopItsTickIs) {
  Ui::Form window;
  DTPicker *Dal = nullptr, *Al = nullptr;
  QLineEdit *Testo = nullptr;
  Forms::Grid(&window).add({{Dal, "Dal", "Dal:"}, {Testo, "Testo", "Testo:"}, {Al, "Al", "Al:"}});
  Dal->setCheckBox(true);
  Dal->setChecked(false);
  auto *tick = Dal->findChild<QCheckBox *>("Spunta");
  ASSERT_TRUE(tick);
  window.show();
  QApplication::setActiveWindow(&window);
  Al->setFocus(Qt::TabFocusReason);
  const auto press = [](Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget(), k);
    return QApplication::focusWidget();
  };
  EXPECT_EQ(press(Qt::Key_Tab), tick);
  EXPECT_EQ(press(Qt::Key_Tab), Testo);
  EXPECT_EQ(press(Qt::Key_Backtab), tick);
  EXPECT_EQ(press(Qt::Key_Backtab), Al->editor());

  EXPECT_EQ(press(Qt::Key_Tab), tick);
  press(Qt::Key_Space);
  ASSERT_TRUE(Dal->isChecked());
  EXPECT_EQ(press(Qt::Key_Tab), Dal->editor());
  EXPECT_EQ(Dal->editor()->findChild<QLineEdit *>()->selectedText(), Dal->editor()->text())
      << "reached with Tab, selected whole";
  EXPECT_EQ(press(Qt::Key_Tab), Testo);
  EXPECT_EQ(press(Qt::Key_Backtab), Dal->editor());
  EXPECT_EQ(press(Qt::Key_Backtab), tick);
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
  tabInto(picker.editor());
  type(picker.editor(), "06092020");
  key(picker.editor(), Qt::Key_Return);
  EXPECT_EQ(picker.date(), changeDay);
}

}  // namespace
