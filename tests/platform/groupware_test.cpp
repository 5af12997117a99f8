// Appointments and contacts as files for calendar and address-book programs: the texts read
// back through libical and a strict vCard reader, and the folder's replace-at-once writes.

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "groupware/groupware.h"
#include "vcardreader.h"

namespace {

using namespace Groupware;

// The calendar's single event, parsed as a calendar program would; null when the text does
// not parse cleanly.
struct Parsed {
  icalcomponent *calendar = nullptr;
  icalcomponent *event = nullptr;
  explicit Parsed(const QByteArray &text) {
    calendar = icalparser_parse_string(text.constData());
    if (!calendar || icalcomponent_count_errors(calendar) != 0) return;
    event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    if (icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT) != 1) event = nullptr;
  }
  ~Parsed() {
    if (calendar) icalcomponent_free(calendar);
  }
  QString text(const char *value) const { return QString::fromUtf8(value ? value : ""); }
};

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(GroupwareEvent, ReadsBackAsAFloatingEventWithoutAlarm) {
  const struct {
    const char *label;
    QString title, description;
    QTime time;
    int hour, minute;
  } cases[] = {
      {"plain", QStringLiteral("Visita"), QString(), QTime(9, 30), 9, 30},
      {"text to escape and fold", QStringLiteral("Incontro: bilancio, IVA; \"varie\""),
       QStringLiteral("Riga uno\nRiga due, con virgola; e punto e virgola \\ barra. ") +
           QString(40, QChar(0x00E8)) + QString(30, QChar(0x20AC)),
       QTime(17, 5, 0), 17, 5},
      {"no time of day", QStringLiteral("Scadenza"), QStringLiteral("Tutto il giorno"), QTime(), 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const Appointment a{42, c.title, c.description, QDate(2024, 5, 10), c.time};
    const QByteArray text = toICalendar(a, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    Parsed p(text);
    ASSERT_TRUE(p.event) << text.constData();
    EXPECT_EQ(p.text(icalcomponent_get_uid(p.event)), appointmentUid(42));
    EXPECT_EQ(p.text(icalcomponent_get_summary(p.event)), c.title);
    EXPECT_EQ(p.text(icalcomponent_get_description(p.event)), c.description);
    const icaltimetype start = icalcomponent_get_dtstart(p.event);
    EXPECT_EQ(start.year, 2024);
    EXPECT_EQ(start.month, 5);
    EXPECT_EQ(start.day, 10);
    EXPECT_EQ(start.hour, c.hour);
    EXPECT_EQ(start.minute, c.minute);
    EXPECT_FALSE(start.is_date);
    EXPECT_EQ(start.zone, nullptr);  // floating: the office's hour wherever it is shown
    EXPECT_EQ(icalcomponent_get_first_component(p.event, ICAL_VALARM_COMPONENT), nullptr);
    for (const QByteArray &line : text.split('\n')) EXPECT_LE(line.size(), 76) << line.constData();
  }
  // Without a date there is nothing a calendar could place.
  EXPECT_TRUE(toICalendar(Appointment{1, QStringLiteral("x"), {}, QDate(), QTime(9, 0)}, {}).isEmpty());
}

TEST(GroupwareCard, TextsSurviveEscapingAndFolding) {
  const struct {
    const char *label;
    QString written, read;
  } cases[] = {
      {"company with separators", QStringLiteral("Rossi, Bianchi; & C."),
       QStringLiteral("Rossi, Bianchi; & C.")},
      {"backslashes", QStringLiteral("C:\\Dati\\ \\n no escape"), QStringLiteral("C:\\Dati\\ \\n no escape")},
      {"line breaks", QStringLiteral("riga uno\nriga due\r\nriga tre\rfine"),
       QStringLiteral("riga uno\nriga due\nriga tre\nfine")},
      {"long plain", QString(200, QLatin1Char('x')), QString(200, QLatin1Char('x'))},
      {"long with two-octet letters", QStringLiteral("Società ") + QString(90, QChar(0x00E0)),
       QStringLiteral("Società ") + QString(90, QChar(0x00E0))},
      {"long with three- and four-octet characters",
       QString(37, QChar(0x20AC)) + QStringLiteral("\U0001F600\U0001F600,;") + QString(30, QChar(0x20AC)),
       QString(37, QChar(0x20AC)) + QStringLiteral("\U0001F600\U0001F600,;") + QString(30, QChar(0x20AC))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    Contact contact;
    contact.id = 7;
    contact.company = c.written;
    contact.street = c.written;
    const VCard card = readVCard(toVCard(contact));
    ASSERT_TRUE(card.error.isEmpty()) << card.error.toStdString();
    EXPECT_EQ(card.one(QStringLiteral("ORG")).values, QStringList{c.read});
    EXPECT_EQ(card.one(QStringLiteral("FN")).values, QStringList{c.read});
    EXPECT_EQ(card.one(QStringLiteral("ADR")).values.value(2), c.read);
    EXPECT_EQ(card.one(QStringLiteral("ADR")).values.size(), 7);
  }
}

TEST(GroupwareCard, CarriesEveryFieldAndLeavesOutEmptyOnes) {
  Contact full{12,        "Mario",  "Rossi",    "Rossi Srl", "02 111", "02 222", "02 333",
               "333 444", "m@r.it", "Via Po 1", "20100",     "Milano", "MI"};
  const VCard card = readVCard(toVCard(full));
  ASSERT_TRUE(card.error.isEmpty()) << card.error.toStdString();
  const auto values = [&card](const char *name) { return card.one(QLatin1String(name)).values; };
  EXPECT_EQ(values("UID"), QStringList{contactUid(12)});
  EXPECT_EQ(values("N"), (QStringList{"Rossi", "Mario", "", "", ""}));
  EXPECT_EQ(values("FN"), QStringList{"Mario Rossi"});
  EXPECT_EQ(values("ORG"), QStringList{"Rossi Srl"});
  EXPECT_EQ(values("EMAIL"), QStringList{"m@r.it"});
  EXPECT_EQ(values("ADR"), (QStringList{"", "", "Via Po 1", "Milano", "MI", "20100", ""}));
  EXPECT_EQ(values("X-CALVASTO-CUSTOMER-ID"), QStringList{"12"});
  QStringList phones;
  for (const VCardProperty &p : card.all(QStringLiteral("TEL")))
    phones << p.params.join(';') + '=' + p.values[0];
  EXPECT_EQ(phones, (QStringList{"TYPE=WORK,VOICE=02 111", "TYPE=WORK,VOICE=02 222", "TYPE=WORK,FAX=02 333",
                                 "TYPE=CELL,VOICE=333 444"}));

  // A company alone: shown by its name, with no empty numbers or address.
  Contact company;
  company.id = 3;
  company.company = QStringLiteral("Alfa Spa");
  const VCard only = readVCard(toVCard(company));
  ASSERT_TRUE(only.error.isEmpty()) << only.error.toStdString();
  EXPECT_EQ(only.one(QStringLiteral("FN")).values, QStringList{"Alfa Spa"});
  EXPECT_EQ(only.one(QStringLiteral("N")).values, (QStringList{"", "", "", "", ""}));
  EXPECT_TRUE(only.all(QStringLiteral("TEL")).isEmpty());
  EXPECT_TRUE(only.all(QStringLiteral("ADR")).isEmpty());
  EXPECT_TRUE(only.all(QStringLiteral("EMAIL")).isEmpty());
}

TEST(GroupwareFolder, WritesReplaceRemovesAndRefusesWhatCannotBeWritten) {
  QTemporaryDir tmp;
  const Vdir folder(tmp.filePath(QStringLiteral("a/b/rubrica")));
  ASSERT_TRUE(folder.ensureReachable());  // created with its parents
  EXPECT_TRUE(QFileInfo(folder.path()).isDir());

  Contact c;
  c.id = 5;
  c.company = QStringLiteral("Prima");
  ASSERT_TRUE(writeContact(folder, c));
  c.company = QStringLiteral("Seconda");
  ASSERT_TRUE(writeContact(folder, c));
  // One file per id, holding the last text, and no temporary file left behind.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{contactFileName(5)});
  EXPECT_EQ(readVCard(readAll(QDir(folder.path()).filePath(contactFileName(5)))).one("ORG").values,
            QStringList{"Seconda"});

  EXPECT_TRUE(removeContact(folder, 5));
  EXPECT_TRUE(folder.fileNames(QStringLiteral(".vcf")).isEmpty());
  EXPECT_TRUE(removeContact(folder, 5));  // nothing left to remove

  // An item whose file name is taken by a folder cannot be written; the folder stays.
  ASSERT_TRUE(QDir(folder.path()).mkdir(appointmentFileName(9)));
  EXPECT_FALSE(writeAppointment(folder, Appointment{9, "x", {}, QDate(2024, 1, 2), QTime(8, 0)}, {}));
  EXPECT_TRUE(QFileInfo(QDir(folder.path()).filePath(appointmentFileName(9))).isDir());

  // A folder that cannot be created (its parent is a regular file), and no folder at all.
  QFile plain(tmp.filePath(QStringLiteral("file")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  EXPECT_FALSE(Vdir(tmp.filePath(QStringLiteral("file/calendario"))).ensureReachable());
  EXPECT_FALSE(Vdir(tmp.filePath(QStringLiteral("file"))).ensureReachable());
  EXPECT_FALSE(Vdir(QString()).ensureReachable());
}

}  // namespace
