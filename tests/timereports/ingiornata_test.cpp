#include "timereports_fixture.h"

// The day list: set by name, as its opener does, then shown.
class RapportiniInGiornataTest : public TimereportsTest {
 protected:
  QList<qint32> dayList(const QDate &day, int employee) {
    QWidget *w = WindowRegistry::instance().create("Rapportini_In_Giornata");
    EXPECT_TRUE(w);
    if (!w) return {};
    w->setProperty("Data", day);
    w->setProperty("Employee_Id", employee);
    WindowRegistry::instance().show("Rapportini_In_Giornata");
    auto *list = w->findChild<CList *>("CList1");
    EXPECT_TRUE(list);
    return list ? listed(list) : QList<qint32>{};
  }
  qint32 reportOn(qint32 employee, const QDate &day, const QString &verificatoDa = "NULL") {
    return report(employee, static_cast<int>(Clock::today().daysTo(day)), verificatoDa);
  }
};

TEST_F(RapportiniInGiornataTest, ListsTheDayOfEveryoneOrOfOneEmployee) {
  as(rossi);
  const QDate day(2024, 4, 22);
  const qint32 r1 = reportOn(rossi, day, QString::number(rossi));
  const qint32 b1 = reportOn(bianchi, day);  // nobody validated it yet
  reportOn(bianchi, day.addDays(1));
  reportOn(rossi, day.addDays(-1));

  EXPECT_EQ(dayList(day, 0), (QList<qint32>{r1, b1}));
  auto *list = WindowRegistry::instance().existing("Rapportini_In_Giornata")->findChild<CList *>("CList1");
  const QList<CListItem> items = list->Items();
  ASSERT_EQ(items.size(), 2);
  // Columns: employee, client, item, time, notes, validator.
  EXPECT_EQ(items[0].Text(), "Rossi");
  EXPECT_EQ(items[0].SubItems(1), "Alfa Srl");
  EXPECT_EQ(items[0].SubItems(2), "Consulenza");
  EXPECT_EQ(items[0].SubItems(5), "Rossi");
  EXPECT_EQ(items[1].SubItems(5), "");

  // A new request while the window is open lists the new day and employee.
  EXPECT_EQ(dayList(day, bianchi), QList<qint32>{b1});
  EXPECT_EQ(dayList(day.addDays(1), 0).size(), 1);
}

TEST_F(RapportiniInGiornataTest, AnOpenerThatLoadsTheWindowFirstStillGetsItsDay) {
  as(rossi);
  const QDate day(2024, 4, 22);
  const qint32 r1 = reportOn(rossi, day);
  // The registry loads what it opens: the day comes after the load.
  QWidget *w = WindowRegistry::instance().open("Rapportini_In_Giornata");
  ASSERT_TRUE(w);
  w->setProperty("Data", day);
  w->setProperty("Employee_Id", rossi);
  WindowRegistry::instance().show("Rapportini_In_Giornata");
  EXPECT_EQ(listed(w->findChild<CList *>("CList1")), QList<qint32>{r1});
}
