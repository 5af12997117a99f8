/*
 * Tests the availability checks for employees and rooms against ACTIVITY and RIUNIONI rows on
 * kDay. VerificaDisponibilitaDipendente and VerificaDisponibilitaSala answer free or busy.
 * ImpegnoSala and ImpegnoDipendente return the clashing booking with its ids, title and times, or
 * nothing. For employees, cancelled and done entries never count, the activity being edited is
 * left out, and a lone remaining entry blocks only when SingleEntry::Compared is passed. Rooms
 * count every booking that is not cancelled, meetings included. A request ending exactly at
 * another's start clashes; one starting exactly at another's end does not.
 */
#include <gtest/gtest.h>

#include "services/disponibilita.h"
#include "testdb.h"

using namespace DAL;

namespace {

const QDate kDay(2006, 5, 4);
constexpr int kEmployee = 3;
constexpr int kRoom = 2;

// An entry of the day: start "H:MM", duration "H:MM" or nullptr for none. Returns its key.
int addEntry(TestDb &t, const char *start, const char *duration, const char *state = "Pianificata",
             int employee = kEmployee, int room = 0, QDate day = kDay) {
  // Room 0 and a null duration are written as SQL Null, so the row has no room or no estimated
  // time.
  t.exec(QStringLiteral("INSERT INTO ACTIVITY (TITOLO,STATO,EMPLOYEE_ID,SALE_RIUNIONI_ID,DATA_PIANIFICATA,"
                        "ORA_PIANIFICATA,TEMPO_STIMATO) VALUES ('x','%1',%2,%3,DateSerial(%4,%5,%6),'%7',%8)")
             .arg(QLatin1String(state))
             .arg(employee)
             .arg(room ? QString::number(room) : QStringLiteral("Null"))
             .arg(day.year())
             .arg(day.month())
             .arg(day.day())
             .arg(QLatin1String(start))
             .arg(duration ? QStringLiteral("'%1'").arg(QLatin1String(duration)) : QStringLiteral("Null")));
  // The highest ACTIVITY_ID is taken as the key of the row just inserted.
  return t.scalar("SELECT MAX(ACTIVITY_ID) FROM ACTIVITY").toInt();
}

// The "H:mm" format accepts one- or two-digit hours, so "9:00" and "10:30" both parse; durations
// use the same format.
QTime at(const char *hm) { return QTime::fromString(QLatin1String(hm), QStringLiteral("H:mm")); }

struct Request {
  const char *start, *duration;
  bool free;
};

}  // namespace

TEST(VerificaDisponibilitaDipendente, ComparesTheRequestWithEveryOpenEntryOfTheDay) {
  TestDb t;
  // Two open entries, 9:00-9:30 and 10:00-11:00, keep the lone-entry rule out of play. The other
  // rows are filtered out by state, employee or day.
  addEntry(t, "9:00", "0:30");
  addEntry(t, "10:00", "1:00");
  addEntry(t, "8:00", "4:00", "Annullata");  // cancelled and done entries never count
  addEntry(t, "8:00", "4:00", "Eseguita");
  addEntry(t, "8:00", "4:00", "Pianificata", kEmployee + 1);                   // another employee
  addEntry(t, "10:00", "1:00", "Pianificata", kEmployee, 0, kDay.addDays(1));  // another day

  // The two ends compare unevenly. 9:30 for 0:30 ends at 10:00 and clashes, while 11:00 for 1:00
  // starts as 10:00-11:00 ends and is free.
  const Request requests[] = {
      {"10:30", "1:00", false},                          // overlaps 10:00-11:00
      {"11:00", "1:00", true},                           // starts when it ends
      {"9:30", "0:30", false},                           // ends when 10:00 starts: busy
      {"9:30", "0:29", true},   {"8:00", "0:59", true},  // ends before 9:00
      {"8:00", "1:00", false},                           // ends exactly at 9:00
      {"9:15", "0:05", false},                           // inside 9:00-9:30
      {"12:00", "0:00", true},
  };
  for (const auto &r : requests)
    EXPECT_EQ(VerificaDisponibilitaDipendente(kDay, at(r.start), at(r.duration), kEmployee, 0), r.free)
        << r.start << " for " << r.duration;
  // An employee with no entries is free.
  EXPECT_TRUE(VerificaDisponibilitaDipendente(kDay, at("10:30"), at("1:00"), kEmployee + 2, 0));  // nothing
}

TEST(VerificaDisponibilitaDipendente, ASingleOtherOpenEntryNeverBlocks) {
  TestDb t;
  const int meeting = addEntry(t, "10:00", "1:00");
  // With only one open entry, the overlapping 10:30-11:30 request is still free.
  EXPECT_TRUE(VerificaDisponibilitaDipendente(kDay, at("10:30"), at("1:00"), kEmployee, 0));
  // With a second entry both are compared; editing one leaves the other alone again.
  const int second = addEntry(t, "15:00", "1:00");
  EXPECT_FALSE(VerificaDisponibilitaDipendente(kDay, at("10:30"), at("1:00"), kEmployee, 0));
  // Leaving out second leaves one entry, so the request is free again.
  EXPECT_TRUE(VerificaDisponibilitaDipendente(kDay, at("10:30"), at("1:00"), kEmployee, second));
  // Editing the activity itself does not compare it with itself.
  addEntry(t, "17:00", "1:00");
  // Leaving out meeting leaves 15:00 and 17:00, which 10:15-11:15 misses. Leaving out second
  // leaves meeting's 10:00-11:00, which it overlaps.
  EXPECT_TRUE(VerificaDisponibilitaDipendente(kDay, at("10:15"), at("1:00"), kEmployee, meeting));
  EXPECT_FALSE(VerificaDisponibilitaDipendente(kDay, at("10:15"), at("1:00"), kEmployee, second));
}

TEST(VerificaDisponibilitaDipendente, AnActivityBeingSavedIsComparedWithASingleOtherEntry) {
  TestDb t;
  const int other = addEntry(t, "10:00", "1:00");
  const Request requests[] = {
      {"10:30", "1:00", false}, {"9:30", "0:30", false}, {"11:00", "1:00", true}, {"8:00", "1:00", true}};
  for (const auto &r : requests) {
    SCOPED_TRACE(std::string(r.start) + " for " + r.duration);
    // With Compared, the lone 10:00-11:00 entry blocks as two entries would. 8:00 for 1:00 ends at
    // 9:00, before that entry starts.
    EXPECT_EQ(VerificaDisponibilitaDipendente(kDay, at(r.start), at(r.duration), kEmployee, 0,
                                              SingleEntry::Compared),
              r.free);
    // The participant picker's question is unchanged: one entry never blocks.
    EXPECT_TRUE(VerificaDisponibilitaDipendente(kDay, at(r.start), at(r.duration), kEmployee, 0));
  }
  // The activity itself is still left out: no other entry, free.
  EXPECT_TRUE(VerificaDisponibilitaDipendente(kDay, at("10:30"), at("1:00"), kEmployee, other,
                                              SingleEntry::Compared));
}

TEST(VerificaDisponibilitaDipendente, EntryWithoutDurationBlocksOnlyRequestsRunningIntoItsStart) {
  TestDb t;
  // This entry only keeps the count at two, so the lone-entry rule stays out of the way.
  addEntry(t, "8:00", "0:30");
  addEntry(t, "10:00", nullptr);
  // The 10:00 entry has no duration, so only its start counts; 9:00 for 1:30 runs past that start
  // and clashes.
  EXPECT_FALSE(VerificaDisponibilitaDipendente(kDay, at("9:00"), at("1:30"), kEmployee, 0));
  // Starting at 10:00 itself is free, just as a request starting when an entry ends is free.
  EXPECT_TRUE(VerificaDisponibilitaDipendente(kDay, at("10:00"), at("1:00"), kEmployee, 0));
  // This request ends at 9:59, before the 10:00 start.
  EXPECT_TRUE(VerificaDisponibilitaDipendente(kDay, at("9:00"), at("0:59"), kEmployee, 0));
}

TEST(VerificaDisponibilitaSala, EveryBookingNotCancelledCounts) {
  TestDb t;
  // A room booking needs no employee, and even a single booking blocks.
  addEntry(t, "10:00", "1:00", "Pianificata", 0, kRoom);
  addEntry(t, "8:00", "6:00", "Annullata", 0, kRoom);
  addEntry(t, "8:00", "6:00", "Pianificata", 0, kRoom + 1);
  const Request requests[] = {
      {"10:30", "1:00", false},
      {"11:00", "1:00", true},
      {"9:00", "1:00", false},
      {"9:00", "0:59", true},
  };
  for (const auto &r : requests)
    EXPECT_EQ(VerificaDisponibilitaSala(kDay, at(r.start), at(r.duration), kRoom), r.free) << r.start;

  // A done booking still occupies the room.
  addEntry(t, "14:00", "1:00", "Eseguita", 0, kRoom);
  EXPECT_FALSE(VerificaDisponibilitaSala(kDay, at("14:30"), at("0:30"), kRoom));
  // The same request in another room is free.
  EXPECT_TRUE(VerificaDisponibilitaSala(kDay, at("14:30"), at("0:30"), kRoom + 2));
}

TEST(VerificaDisponibilitaSala, BookingWithoutDuration) {
  TestDb t;
  addEntry(t, "10:00", nullptr, "Pianificata", 0, kRoom);
  // Rooms follow the employee rule for entries without a duration: 9:00 for 1:30 covers 10:00,
  // while starts at 10:00 or 11:00 are free.
  EXPECT_FALSE(VerificaDisponibilitaSala(kDay, at("9:00"), at("1:30"), kRoom));
  EXPECT_TRUE(VerificaDisponibilitaSala(kDay, at("10:00"), at("1:00"), kRoom));
  EXPECT_TRUE(VerificaDisponibilitaSala(kDay, at("11:00"), at("1:00"), kRoom));
}

// A meeting stored in a room holds it even before any participant has an entry; the meeting
// being edited is no clash with itself, neither its row nor its entries; the clash named is the
// earliest.
TEST(ImpegnoSala, MeetingsHoldTheirRoomAndNeverClashWithThemselves) {
  TestDb t;
  // The meeting runs 15:00-16:00 in kRoom and has no ACTIVITY rows yet.
  t.exec(QStringLiteral("INSERT INTO RIUNIONI (ARGOMENTO,DATA,ORA,DURATA_PREVISTA,SALE_RIUNIONI_ID) VALUES "
                        "('Budget',DateSerial(2006,5,4),'15:00','01:00',%1)")
             .arg(kRoom));
  const int riunione = t.scalar("SELECT MAX(RIUNIONI_ID) FROM RIUNIONI").toInt();
  auto clash = ImpegnoSala(kDay, at("15:30"), at("1:00"), kRoom);
  ASSERT_TRUE(clash);
  // The clash names the meeting. attivitaId is 0 because it comes from RIUNIONI, the title comes
  // from ARGOMENTO, and the end is start plus DURATA_PREVISTA.
  EXPECT_EQ(clash->riunioneId, riunione);
  EXPECT_EQ(clash->attivitaId, 0);
  EXPECT_EQ(clash->titolo, QStringLiteral("Budget"));
  EXPECT_EQ(clash->inizio.time(), at("15:00"));
  EXPECT_EQ(clash->termine.time(), at("16:00"));
  EXPECT_FALSE(VerificaDisponibilitaSala(kDay, at("15:30"), at("1:00"), kRoom));
  EXPECT_TRUE(VerificaDisponibilitaSala(kDay, at("16:00"), at("1:00"), kRoom));
  // Passing the meeting's own id leaves it out.
  EXPECT_FALSE(ImpegnoSala(kDay, at("15:30"), at("1:00"), kRoom, riunione));

  // Its participant's entry in the room, and an earlier activity there.
  const int entry = addEntry(t, "15:00", "1:00", "Pianificata", kEmployee, kRoom);
  // Linking the entry to the meeting through RIUNIONI_ID makes excluding the meeting exclude the
  // entry too.
  t.exec(QStringLiteral("UPDATE ACTIVITY SET RIUNIONI_ID=%1 WHERE ACTIVITY_ID=%2").arg(riunione).arg(entry));
  EXPECT_FALSE(ImpegnoSala(kDay, at("15:30"), at("1:00"), kRoom, riunione));
  // {0, riunione} leaves out no activity but does leave out the meeting. Without that, Compared
  // would let the lone entry block.
  EXPECT_FALSE(ImpegnoDipendente(kDay, at("15:30"), at("1:00"), kEmployee, {0, riunione}, SingleEntry::Compared));
  // With nothing excluded, the lone entry is reported with both its activity id and its meeting
  // id.
  const auto own = ImpegnoDipendente(kDay, at("15:30"), at("1:00"), kEmployee, {}, SingleEntry::Compared);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->attivitaId, entry);
  EXPECT_EQ(own->riunioneId, riunione);
  const int prima = addEntry(t, "14:30", "1:30", "Pianificata", 0, kRoom);
  // With the meeting and its entry left out, only the 14:30-16:00 activity overlaps 15:30-16:30,
  // and it is reported under its own title.
  clash = ImpegnoSala(kDay, at("15:30"), at("1:00"), kRoom, riunione);
  ASSERT_TRUE(clash);
  EXPECT_EQ(clash->attivitaId, prima);
  EXPECT_EQ(clash->titolo, QStringLiteral("x"));
}
