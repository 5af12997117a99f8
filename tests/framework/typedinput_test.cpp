#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include "binders/typedinput.h"
#include "boxes.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "interruptions.h"
#include "ui/form.h"

namespace {

using Input::Kind;
using Input::Rule;

QVariant whole(qint64 n) { return QVariant::fromValue<qint64>(n); }
QVariant key(qint32 n) { return QVariant::fromValue<qint32>(n); }
QVariant day(int y, int m, int d, QTime t = QTime(0, 0)) { return QDateTime(QDate(y, m, d), t); }

// The rule of every typed box: text x kind -> value and literal, or an error (no value given).
TEST(TypedInput, TextByKindGivesValueAndLiteralOrError) {
  struct Case {
    const char *text;
    Kind kind;
    QVariant value;  // invalid: refused
    const char *literal;
  };
  const QVariant refused;
  const QVariant none{QMetaType::fromType<std::nullptr_t>()};  // null: the empty text
  const Case cases[] = {
      {"", Kind::Text, none, "NULL"},
      {"O'Neil", Kind::Text, QString("O'Neil"), "'O''Neil'"},
      {" ", Kind::Text, QString(" "), "''"},

      // Decimals the Italian way: a point between groups of three digits groups thousands, a
      // point elsewhere is the decimal comma.
      {"", Kind::Decimal, none, "NULL"},
      {"12,50", Kind::Decimal, 12.5, "12.50"},
      {"12.5", Kind::Decimal, 12.5, "12.5"},
      {"85.50", Kind::Decimal, 85.5, "85.50"},
      {"1,5", Kind::Decimal, 1.5, "1.5"},
      {"1.5", Kind::Decimal, 1.5, "1.5"},
      {"0.250", Kind::Decimal, 0.25, "0.250"},
      {"1234.567", Kind::Decimal, 1234.567, "1234.567"},
      {"1.234", Kind::Decimal, 1234.0, "1234"},
      {"1.250,00", Kind::Decimal, 1250.0, "1250"},
      {"2.500,5", Kind::Decimal, 2500.5, "2500.5"},
      {"1.234,50", Kind::Decimal, 1234.5, "1234.5"},
      {"-1.234,5", Kind::Decimal, -1234.5, "-1234.5"},
      {"1.234.567", Kind::Decimal, 1234567.0, "1234567"},
      {" 7 ", Kind::Decimal, 7.0, "7"},
      {"1e3", Kind::Decimal, refused, ""},
      {" ", Kind::Decimal, refused, ""},
      {"abc", Kind::Decimal, refused, ""},
      {"12a", Kind::Decimal, refused, ""},
      {"12 OR 1=1", Kind::Decimal, refused, ""},
      {"1,234.5", Kind::Decimal, refused, ""},
      {"1.2345,6", Kind::Decimal, refused, ""},
      {"1.25.0", Kind::Decimal, refused, ""},
      {"1.2,5", Kind::Decimal, refused, ""},
      {"1.250e3", Kind::Decimal, refused, ""},
      {".", Kind::Decimal, refused, ""},
      {"1,2,3", Kind::Decimal, refused, ""},
      {"inf", Kind::Decimal, refused, ""},

      // Whole numbers: a 32-bit range unless the rule says otherwise.
      {"", Kind::Whole, none, "NULL"},
      {"42", Kind::Whole, whole(42), "42"},
      {" +7 ", Kind::Whole, whole(7), "7"},
      {"-3", Kind::Whole, whole(-3), "-3"},
      {"007", Kind::Whole, whole(7), "7"},
      {"2147483647", Kind::Whole, whole(2147483647), "2147483647"},
      {"2147483648", Kind::Whole, refused, ""},
      {"99999999999999999999", Kind::Whole, refused, ""},
      {"2,5", Kind::Whole, refused, ""},
      {"1.0", Kind::Whole, refused, ""},
      {"1;DROP TABLE X", Kind::Whole, refused, ""},

      // Keys: any number, rounded with halves to even.
      {"", Kind::Key, none, "NULL"},
      {" 7 ", Kind::Key, key(7), "7"},
      {"2,5", Kind::Key, key(2), "2"},
      {"3,5", Kind::Key, key(4), "4"},
      {"12,4", Kind::Key, key(12), "12"},
      {"-2.5", Kind::Key, key(-2), "-2"},
      {"2147483648", Kind::Key, refused, ""},
      {"abc", Kind::Key, refused, ""},

      // Dates, day first; a typed time is kept in the value, dropped from the literal.
      {"", Kind::Date, none, "NULL"},
      {"4/5/2006", Kind::Date, day(2006, 5, 4), "DateSerial(2006,5,4)"},
      {"04.05.06", Kind::Date, day(2006, 5, 4), "DateSerial(2006,5,4)"},
      {"2006-05-04", Kind::Date, day(2006, 5, 4), "DateSerial(2006,5,4)"},
      {"4/5/2006 9:30", Kind::Date, day(2006, 5, 4, QTime(9, 30)), "DateSerial(2006,5,4)"},
      {"31/02/2006", Kind::Date, refused, ""},
      {"ieri", Kind::Date, refused, ""},

      // Times of day; the literal drops the seconds.
      {"", Kind::Time, none, "NULL"},
      {"9:30", Kind::Time, QTime(9, 30), "'9:30'"},
      {"14.05", Kind::Time, QTime(14, 5), "'14:05'"},
      {"8:05:40", Kind::Time, QTime(8, 5, 40), "'8:05'"},
      {"25:00", Kind::Time, refused, ""},
      {"dopo pranzo", Kind::Time, refused, ""},

      // Years as the year boxes complete them: 0-29 in this century, 30-99 in the last.
      {"", Kind::Year, none, "NULL"},
      {"06", Kind::Year, 2006, "2006"},
      {" 2024 ", Kind::Year, 2024, "2024"},
      {"45", Kind::Year, 1945, "1945"},
      {"abc", Kind::Year, refused, ""},
      {"-6", Kind::Year, refused, ""},
      {"20245", Kind::Year, refused, ""},
      {"2024 OR 1=1", Kind::Year, refused, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" kind " + std::to_string(static_cast<int>(c.kind)));
    const QString text = QString::fromUtf8(c.text);
    const Rule rule{.kind = c.kind};
    if (!c.value.isValid()) {
      EXPECT_THROW(Input::read(text, rule), DAL::ValueError);
      EXPECT_THROW(Input::literal(text, rule), DAL::ValueError);
      continue;
    }
    const QVariant value = Input::read(text, rule);
    if (c.value.isNull()) {
      EXPECT_TRUE(value.isNull()) << value.toString().toStdString();
    } else {
      EXPECT_EQ(value.metaType(), c.value.metaType()) << value.metaType().name();
      EXPECT_EQ(value, c.value) << value.toString().toStdString();
    }
    EXPECT_EQ(Input::literal(text, rule), QString::fromUtf8(c.literal));
  }
}

TEST(TypedInput, RangeAndRequiredValue) {
  const Rule digits{.kind = Kind::Whole, .min = 0, .max = 999999};
  EXPECT_EQ(Input::read(QStringLiteral("999999"), digits), whole(999999));
  EXPECT_EQ(Input::read(QStringLiteral("0"), digits), whole(0));
  for (const char *text : {"1000000", "-1"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Input::read(QString::fromUtf8(text), digits), DAL::ValueError);
  }
  const Rule required{.kind = Kind::Whole, .min = -32768, .max = 32767, .required = true};
  EXPECT_THROW(Input::read(QString(), required), DAL::ValueError);
  EXPECT_THROW(Input::literal(QString(), required), DAL::ValueError);
  EXPECT_EQ(Input::literal(QStringLiteral("-32768"), required), "-32768");
  EXPECT_THROW(Input::read(QStringLiteral("40000"), required), DAL::ValueError);
}

// A box is read by its tag, or by the rule given to it; its errors name it by its label.
TEST(TypedInput, BoxesByTagOrRuleAndErrorsNamingThem) {
  QWidget window;
  auto *label = new QLabel(QStringLiteral("&Costo Orario:"), &window);
  auto *box = new QLineEdit(&window);
  box->setObjectName(QStringLiteral("Costo_Orario"));
  label->setBuddy(box);
  struct Case {
    const char *text, *tag, *expected;  // expected null: refused
  } cases[] = {
      {"", "Decimal", "NULL"},
      {"", "Sconosciuto", "NULL"},
      {"12,50", "Decimal", "12.50"},
      {"1.234,50", "DECIMAL", "1234.5"},
      {" 7 ", "Key", "7"},
      {"42", "integer", "42"},
      {"4/5/2006", "DATETIME", "DateSerial(2006,5,4)"},
      {"O'Neil", "", "'O''Neil'"},
      {"x", "Sconosciuto", ""},
      {"abc", "Key", nullptr},
      {"2,5", "Integer", nullptr},
      {"%2 ore", "Integer", nullptr},  // the reason quotes the text as typed
      {"dodici", "Decimal", nullptr},
      {"31/02/2006", "DateTime", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.tag);
    box->setText(QString::fromUtf8(c.text));
    box->setProperty("tag", QString::fromUtf8(c.tag));
    if (c.expected) {
      EXPECT_EQ(DAL::SqlValueTextBox(box), QString::fromUtf8(c.expected));
      continue;
    }
    try {
      DAL::SqlValueTextBox(box);
      ADD_FAILURE() << "no error";
    } catch (const DAL::FieldError &e) {
      EXPECT_EQ(e.control, box);
      EXPECT_EQ(e.caption, "Costo Orario");
      EXPECT_EQ(e.message, QString::fromUtf8("Il valore del campo \"Costo Orario\" non è valido"));
      EXPECT_TRUE(e.reason.contains(QString::fromUtf8(c.text))) << e.reason.toStdString();
    }
  }

  // A rule given to the box wins over its tag: a position that must be there.
  box->setProperty("tag", QStringLiteral("Integer"));
  Input::setRule(box, {.kind = Kind::Whole, .min = -32768, .max = 32767, .required = true});
  box->setText(QStringLiteral("40000"));
  EXPECT_THROW(DAL::SqlValueTextBox(box), DAL::FieldError);
  box->clear();
  EXPECT_THROW(DAL::SqlValueTextBox(box), DAL::FieldError);
  box->setText(QStringLiteral("-3"));
  EXPECT_EQ(DAL::SqlValueTextBox(box), "-3");
  EXPECT_EQ(Input::read(box, *Input::ruleOf(box)), whole(-3));

  // Multi-line boxes are read alike.
  QPlainTextEdit note;
  note.setPlainText(QStringLiteral("riga 1\nriga 2"));
  EXPECT_EQ(DAL::SqlValueTextBox(&note), "'riga 1\nriga 2'");
}

TEST(TypedInput, ComboSelectsFirstItemWhenNone) {
  QComboBox combo;
  combo.addItem("Uno", 12);
  combo.addItem("Due", 40000);
  combo.setCurrentIndex(-1);
  EXPECT_EQ(DAL::SqlValueCombo(&combo), "'12'");
  EXPECT_EQ(combo.currentIndex(), 0);
  combo.setProperty("tag", "KEY");
  combo.setCurrentIndex(1);
  EXPECT_EQ(DAL::SqlValueCombo(&combo), "40000");
  combo.setProperty("tag", "String");
  EXPECT_EQ(DAL::SqlValueCombo(&combo), "'Due'");
  // An item without a datum is 0 in a list of numbers, and no date in a list of dates.
  combo.addItem("Nessuno");
  combo.setCurrentIndex(2);
  combo.setProperty("tag", "Integer");
  EXPECT_EQ(DAL::SqlValueCombo(&combo), "0");
  combo.setProperty("tag", "DateTime");
  EXPECT_THROW(DAL::SqlValueCombo(&combo), DAL::FieldError);
  QComboBox empty;
  EXPECT_THROW(DAL::SqlValueCombo(&empty), DAL::ValueError);
}

}  // namespace

// A date typed in a text box tagged DATETIME is checked when the box is left, not when its window
// loses the keyboard half typed: the rest typed then makes the date, and the box is left with it.
TEST(TypedInput, ADateHalfTypedInATextBoxIsCheckedOnlyWhenTheBoxIsLeft) {
  for (const Interruption &i : kInterruptions) {
    SCOPED_TRACE(i.name);
    RecordingBoxes boxes;  // none but the interruption's own
    Ui::Form window;
    QLineEdit *Data = nullptr, *Note = nullptr;
    Forms::Grid(&window).add({{Data, "Data", "Data:", Forms::DateTime}, {Note, "Note", "Note:"}});
    Input::checkOnLeave(Data, [] {
      Ui::MsgBox(QStringLiteral("Data non valida"), Ui::Buttons::Ok, QStringLiteral("Data"),
                 Ui::Icon::Critical);
    });
    auto *bar = new QMenuBar(&window);
    bar->addMenu("File")->addAction("Esci");
    window.layout()->setMenuBar(bar);
    window.show();
    QApplication::setActiveWindow(&window);
    Data->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClicks(Data, "29");
    QTest::keyClick(Data, '/', Qt::ShiftModifier);
    QTest::keyClicks(Data, "02");

    interrupt(Data, i.how, boxes);
    QCoreApplication::processEvents();
    EXPECT_EQ(Data->text().toStdString(), "29/02");
    EXPECT_EQ(Data->cursorPosition(), 5);
    QTest::keyClick(Data, '/', Qt::ShiftModifier);
    QTest::keyClicks(Data, "2028");
    QTest::keyClick(Data, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), Note);
    EXPECT_EQ(DAL::SqlValueTextBox(Data), "DateSerial(2028,2,29)");
    EXPECT_EQ(boxes.count(), 0);
  }
}
