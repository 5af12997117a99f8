#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "binders/typedinput.h"
#include "dal/literals.h"

using namespace DAL;

TEST(Literals, TextBoxByTag) {
  struct Case {
    const char *text, *tag, *expected;
  } cases[] = {
      {"", "Decimal", "NULL"},
      {"", "Key", "NULL"},
      {"12,50", "Decimal", "12.50"},
      {" 7 ", "Key", "7"},
      {"2,5", "Key", "2"},
      {"3,5", "Key", "4"},
      {"O'Neil", "", "'O''Neil'"},
      {"42", "integer", "42"},
      {"4/5/2006", "DATETIME", "DateSerial(2006,5,4)"},
      {"12.5", "DECIMAL", "12.5"},
      {"1.234,50", "Decimal", "1234.5"},
      {"x", "Sconosciuto", ""},
  };
  for (const Case &c : cases) {
    QLineEdit box;
    box.setText(QString::fromUtf8(c.text));
    box.setProperty("tag", QString::fromUtf8(c.tag));
    EXPECT_EQ(SqlValueTextBox(&box), QString::fromUtf8(c.expected)) << c.text << " / " << c.tag;
  }
  // What is not a number never reaches SQL unquoted.
  for (auto [text, tag] : {std::pair{"abc", "Key"},
                           {"1;DROP TABLE X", "Integer"},
                           {"2,5", "Integer"},
                           {"12 OR 1=1", "Decimal"},
                           {"31/02/2006", "DateTime"}}) {
    EXPECT_THROW(SqlValueTextBox(QString::fromUtf8(text), QString::fromUtf8(tag)), ValueError) << text;
  }
}

TEST(Literals, ComboSelectsFirstItemWhenNone) {
  QComboBox combo;
  combo.addItem("Uno", 12);
  combo.addItem("Due", 40000);
  combo.setCurrentIndex(-1);
  EXPECT_EQ(SqlValueCombo(&combo), "'12'");
  EXPECT_EQ(combo.currentIndex(), 0);
  combo.setProperty("tag", "KEY");
  combo.setCurrentIndex(1);
  EXPECT_EQ(SqlValueCombo(&combo), "40000");
  combo.setProperty("tag", "String");
  EXPECT_EQ(SqlValueCombo(&combo), "'Due'");
  QComboBox empty;
  EXPECT_THROW(SqlValueCombo(&empty), ValueError);
}
