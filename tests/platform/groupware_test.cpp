// Appointments and contacts as files for calendar and address-book programs: the texts read
// back through libical and a strict vCard reader, and the folder's replace-at-once writes.

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "groupware/groupware.h"
#include "loadedlibs.h"
#include "vcardreader.h"

namespace {

using namespace Groupware;

// The calendar's single event, parsed as a calendar program would; null when the text does
// not parse cleanly.
struct Parsed {
  // Owns the parsed tree, which the destructor frees. event points inside it and is valid only
  // while the Parsed lives.
  icalcomponent *calendar = nullptr;
  icalcomponent *event = nullptr;
  explicit Parsed(const QByteArray &text) {
    calendar = icalparser_parse_string(text.constData());
    // Text that parses with errors leaves event null even when a calendar was built; that calendar
    // is still freed.
    if (!calendar || icalcomponent_count_errors(calendar) != 0) return;
    event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    // A file holding more than one VEVENT also gives a null event.
    if (icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT) != 1) event = nullptr;
  }
  ~Parsed() {
    if (calendar) icalcomponent_free(calendar);
  }
  // A missing libical string reads as empty; an empty QString compares equal to a null one, so an
  // absent DESCRIPTION matches QString().
  QString text(const char *value) const { return QString::fromUtf8(value ? value : ""); }
};

QByteArray readAll(const QString &path) {
  QFile f(path);
  // Empty when the file cannot be opened.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The office identity that goes into the test's file names and UIDs.
const QString kOffice = QStringLiteral("0f3c2a9e-7b1d-4c55-9e61-2d8f0a1b3c4d");

// A property's time as the instant it names, through the calendar's own VTIMEZONE.
QDateTime instant(icalcomponent *calendar, icalproperty *p) {
  // Takes the start time, or the end time when the property is a DTEND, and converts that local
  // time into UTC through the zone of the same name in the file. A time with no TZID, or with no
  // matching VTIMEZONE, gives an invalid QDateTime, which never equals an expected instant.
  icaltimetype t = icalproperty_get_dtstart(p);
  if (icalproperty_isa(p) == ICAL_DTEND_PROPERTY) t = icalproperty_get_dtend(p);
  icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
  if (!tzid) return {};
  icaltimezone *zone = icalcomponent_get_timezone(calendar, icalparameter_get_tzid(tzid));
  if (!zone) return {};
  return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, zone), Qt::UTC);
}

QString tzidOf(icalproperty *p) {
  // Empty for a null property or one without TZID.
  icalparameter *tzid = p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
  return tzid ? QString::fromUtf8(icalparameter_get_tzid(tzid)) : QString();
}

TEST(GroupwareEvent, ReadsBackWithItsTextsAndNoAlarm) {
  const struct {
    const char *label;
    QString title, description;
  } cases[] = {
      {"plain", QStringLiteral("Visita"), QString()},
      {"text to escape and fold", QStringLiteral("Incontro: bilancio, IVA; \"varie\""),
       QStringLiteral("Riga uno\nRiga due, con virgola; e punto e virgola \\ barra. ") +
           QString(40, QChar(0x00E8)) + QString(30, QChar(0x20AC))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const Appointment a{kOffice, 42, c.title, c.description, QDate(2024, 5, 10), QTime(9, 30), QTime(1, 0)};
    const QByteArray text = toICalendar(a, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    Parsed p(text);
    ASSERT_TRUE(p.event) << text.constData();
    EXPECT_EQ(p.text(icalcomponent_get_uid(p.event)), appointmentUid(kOffice, 42));
    EXPECT_TRUE(p.text(icalcomponent_get_uid(p.event)).contains(kOffice));
    EXPECT_EQ(p.text(icalcomponent_get_summary(p.event)), c.title);
    EXPECT_EQ(p.text(icalcomponent_get_description(p.event)), c.description);
    EXPECT_EQ(icalcomponent_get_first_component(p.event, ICAL_VALARM_COMPONENT), nullptr);
    // Lines are split at LF only, so the CR of each CRLF ending counts within the 76.
    for (const QByteArray &line : text.split('\n')) EXPECT_LE(line.size(), 76) << line.constData();
  }
  // Without a date there is nothing a calendar could place; without an identity no file is
  // the office's.
  EXPECT_TRUE(toICalendar(Appointment{kOffice, 1, "x", {}, QDate(), QTime(9, 0), {}}, {}).isEmpty());
  QTemporaryDir tmp;
  // An office identity that names a parent folder is refused before anything is written.
  EXPECT_FALSE(writeAppointment(Vdir(tmp.path()),
                                Appointment{"../x", 1, "x", {}, QDate(2024, 1, 2), QTime(9, 0), {}}, {}));
  EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

// libical comes with the first appointment written (its module is all that links it here): a
// contact is written without it.
TEST(GroupwareEvent, LibicalIsLoadedWithTheFirstAppointmentWritten) {
  // The lambda returns null when every step holds, or else the text of the first step that failed.
  inFreshProcess([]() -> const char * {
    const char *module = "libcalvasto_libical";
    // The module is checked three times: not loaded at start, still not loaded after a contact is
    // written, loaded once an appointment is written.
    if (libraryLoaded(module)) return "libical caricata all'avvio";
    const QTemporaryDir dir;
    const Vdir folder(dir.path());
    Contact anna;
    anna.office = kOffice;
    anna.id = 1;
    anna.firstName = "Anna";
    if (!writeContact(folder, anna)) return "contatto non scritto";
    if (libraryLoaded(module)) return "libical caricata per un contatto";
    if (!writeAppointment(folder, Appointment{kOffice, 2, "Visita", {}, QDate(2024, 5, 10), QTime(9, 30), {}}, {}))
      return "appuntamento non scritto";
    if (!libraryLoaded(module)) return "libical non caricata con l'appuntamento";
    return nullptr;
  });
}

TEST(GroupwareEvent, TimesCarryTheOfficesZoneAndAnEndFromTheDuration) {
  // Instants in UTC in 2024, the year all cases use.
  const auto utc = [](int month, int day, int h, int m) {
    return QDateTime(QDate(2024, month, day), QTime(h, m), Qt::UTC);
  };
  const struct {
    const char *label;
    QDate date;
    QTime time, duration;
    QDateTime start, end;  // instants; no end: none written
    int localHour, localMinute;
  } cases[] = {
      {"summer, three hours", QDate(2024, 5, 10), QTime(9, 30), QTime(3, 0), utc(5, 10, 7, 30), utc(5, 10, 10, 30), 9, 30},
      {"winter, ninety minutes", QDate(2024, 1, 15), QTime(17, 0), QTime(1, 30), utc(1, 15, 16, 0), utc(1, 15, 17, 30), 17, 0},
      {"over the autumn change", QDate(2024, 10, 27), QTime(1, 0), QTime(3, 0), utc(10, 26, 23, 0), utc(10, 27, 2, 0), 1, 0},
      // 02:30 does not exist on the spring day: read with the winter offset, it is 03:30.
      {"skipped hour", QDate(2024, 3, 31), QTime(2, 30), QTime(1, 0), utc(3, 31, 1, 30), utc(3, 31, 2, 30), 3, 30},
      {"no duration", QDate(2024, 5, 10), QTime(9, 30), QTime(), utc(5, 10, 7, 30), QDateTime(), 9, 30},
      {"zero duration", QDate(2024, 5, 10), QTime(9, 30), QTime(0, 0), utc(5, 10, 7, 30), QDateTime(), 9, 30},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const QByteArray text = toICalendar(Appointment{kOffice, 8, "Visita", {}, c.date, c.time, c.duration}, {});
    Parsed p(text);
    ASSERT_TRUE(p.event) << text.constData();
    // The zone travels with the file, under the name calendar programs know.
    icalcomponent *vtimezone = icalcomponent_get_first_component(p.calendar, ICAL_VTIMEZONE_COMPONENT);
    ASSERT_TRUE(vtimezone);
    EXPECT_STREQ(icalproperty_get_tzid(icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY)),
                 "Europe/Rome");
    icalproperty *start = icalcomponent_get_first_property(p.event, ICAL_DTSTART_PROPERTY);
    EXPECT_EQ(tzidOf(start), "Europe/Rome");
    EXPECT_EQ(instant(p.calendar, start), c.start);
    // The wall-clock fields as written, so the skipped 02:30 appears as 03:30.
    EXPECT_EQ(icalproperty_get_dtstart(start).hour, c.localHour);
    EXPECT_EQ(icalproperty_get_dtstart(start).minute, c.localMinute);
    icalproperty *end = icalcomponent_get_first_property(p.event, ICAL_DTEND_PROPERTY);
    if (c.end.isValid()) {
      ASSERT_TRUE(end);
      EXPECT_EQ(tzidOf(end), "Europe/Rome");
      EXPECT_EQ(instant(p.calendar, end), c.end);
    } else {
      EXPECT_FALSE(end);
      EXPECT_FALSE(icalcomponent_get_first_property(p.event, ICAL_DURATION_PROPERTY));
    }
  }
}

TEST(GroupwareEvent, AnEntryWithoutATimeIsAnAllDayEvent) {
  const QByteArray text =
      toICalendar(Appointment{kOffice, 3, "Scadenza", {}, QDate(2024, 12, 31), QTime(), QTime(2, 0)}, {});
  Parsed p(text);
  ASSERT_TRUE(p.event) << text.constData();
  const icaltimetype start = icalcomponent_get_dtstart(p.event);
  const icaltimetype end = icalcomponent_get_dtend(p.event);
  EXPECT_TRUE(start.is_date);
  EXPECT_TRUE(end.is_date);
  EXPECT_EQ(QDate(start.year, start.month, start.day), QDate(2024, 12, 31));
  // An all-day event on 31 December 2024 ends on 1 January 2025.
  EXPECT_EQ(QDate(end.year, end.month, end.day), QDate(2025, 1, 1));  // the end is exclusive
  EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20241231")) << text.constData();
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
    contact.office = kOffice;
    contact.id = 7;
    contact.company = c.written;
    contact.street = c.written;
    // The card is read back from toVCard's output. With no name, FN is taken from the company, so
    // it carries the same text.
    const VCard card = readVCard(toVCard(contact));
    ASSERT_TRUE(card.error.isEmpty()) << card.error.toStdString();
    EXPECT_EQ(card.one(QStringLiteral("ORG")).values, QStringList{c.read});
    EXPECT_EQ(card.one(QStringLiteral("FN")).values, QStringList{c.read});
    // ADR has seven components, the street being the third.
    EXPECT_EQ(card.one(QStringLiteral("ADR")).values.value(2), c.read);
    EXPECT_EQ(card.one(QStringLiteral("ADR")).values.size(), 7);
  }
}

// Both files take a text by one rule: every line break (CR LF, a lone CR, a lone LF) is one
// line break, a tab stays, any other control character is dropped; none is written raw.
TEST(GroupwareTexts, LineBreaksAndControlCharactersAreTreatedAlikeInBothFiles) {
  const struct {
    const char *label;
    QString written, read;
  } cases[] = {
      {"each kind of line break", QStringLiteral("riga uno\r\nriga due\nriga tre\rfine"),
       QStringLiteral("riga uno\nriga due\nriga tre\nfine")},
      {"breaks one after another", QStringLiteral("a\r\r\nb\n\rc\r\n\r\nd"), QStringLiteral("a\n\nb\n\nc\n\nd")},
      {"a break at either end", QStringLiteral("\rmezzo\r\n"), QStringLiteral("\nmezzo\n")},
      {"other control characters", QStringLiteral("a\x01" "b\x1B" "c\x7F" "d\x0B" "e\x0C" "f") + QChar(0x85) + "g",
       QStringLiteral("abcdefg")},
      {"a tab", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
  };
  // Outside the line ends a file holds no control character but a tab.
  const auto rawControls = [](const QByteArray &text) {
    QByteArray found;
    for (const QByteArray &line : text.split('\n'))
      for (const char ch : line.endsWith('\r') ? line.chopped(1) : line)
        if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7F) found += ch;
    return found;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    // The same text goes into the summary and description, and into the company and street of a
    // contact.
    const QByteArray ics = toICalendar(
        Appointment{kOffice, 5, c.written, c.written, QDate(2024, 5, 10), QTime(9, 30), QTime(1, 0)}, {});
    Parsed event(ics);
    ASSERT_TRUE(event.event) << ics.constData();
    EXPECT_EQ(event.text(icalcomponent_get_summary(event.event)), c.read);
    EXPECT_EQ(event.text(icalcomponent_get_description(event.event)), c.read);
    EXPECT_EQ(rawControls(ics), QByteArray()) << ics.constData();

    Contact contact;
    contact.office = kOffice;
    contact.id = 5;
    contact.company = c.written;
    contact.street = c.written;
    const QByteArray vcf = toVCard(contact);
    const VCard card = readVCard(vcf);
    ASSERT_TRUE(card.error.isEmpty()) << card.error.toStdString();
    EXPECT_EQ(card.one(QStringLiteral("ORG")).values, QStringList{c.read});
    EXPECT_EQ(card.one(QStringLiteral("ADR")).values.value(2), c.read);
    EXPECT_EQ(rawControls(vcf), QByteArray()) << vcf.constData();
  }
}

TEST(GroupwareCard, CarriesEveryFieldAndLeavesOutEmptyOnes) {
  // Aggregate order is office, id, first name, surname, company, two work numbers, fax, mobile,
  // e-mail, street, postal code, city and province, as the expected properties below show.
  Contact full{kOffice, 12, "Mario",  "Rossi",    "Rossi Srl", "02 111", "02 222", "02 333",
               "333 444", "m@r.it", "Via Po 1", "20100",     "Milano", "MI"};
  const VCard card = readVCard(toVCard(full));
  ASSERT_TRUE(card.error.isEmpty()) << card.error.toStdString();
  const auto values = [&card](const char *name) { return card.one(QLatin1String(name)).values; };
  EXPECT_EQ(values("UID"), QStringList{contactUid(kOffice, 12)});
  // N is family name, given name and three empty parts.
  EXPECT_EQ(values("N"), (QStringList{"Rossi", "Mario", "", "", ""}));
  EXPECT_EQ(values("FN"), QStringList{"Mario Rossi"});
  EXPECT_EQ(values("ORG"), QStringList{"Rossi Srl"});
  EXPECT_EQ(values("EMAIL"), QStringList{"m@r.it"});
  // The postal code goes sixth, after the city and the province, in ADR's order.
  EXPECT_EQ(values("ADR"), (QStringList{"", "", "Via Po 1", "Milano", "MI", "20100", ""}));
  EXPECT_EQ(values("X-CALVASTO-CUSTOMER-ID"), QStringList{"12"});
  QStringList phones;
  for (const VCardProperty &p : card.all(QStringLiteral("TEL")))
    phones << p.params.join(';') + '=' + p.values[0];
  EXPECT_EQ(phones, (QStringList{"TYPE=WORK,VOICE=02 111", "TYPE=WORK,VOICE=02 222", "TYPE=WORK,FAX=02 333",
                                 "TYPE=CELL,VOICE=333 444"}));

  // A company alone: shown by its name, with no empty numbers or address.
  Contact company;
  company.office = kOffice;
  company.id = 3;
  company.company = QStringLiteral("Alfa Spa");
  const VCard only = readVCard(toVCard(company));
  ASSERT_TRUE(only.error.isEmpty()) << only.error.toStdString();
  EXPECT_EQ(only.one(QStringLiteral("FN")).values, QStringList{"Alfa Spa"});
  // N is still written, with five empty parts, while the empty numbers, address and e-mail are
  // left out.
  EXPECT_EQ(only.one(QStringLiteral("N")).values, (QStringList{"", "", "", "", ""}));
  EXPECT_TRUE(only.all(QStringLiteral("TEL")).isEmpty());
  EXPECT_TRUE(only.all(QStringLiteral("ADR")).isEmpty());
  EXPECT_TRUE(only.all(QStringLiteral("EMAIL")).isEmpty());
}

TEST(GroupwareCard, AContactWithoutANameIsShownByItsOtherFields) {
  using Field = QString Contact::*;
  const struct {
    const char *label;
    std::initializer_list<std::pair<Field, const char *>> fields;
    const char *fn;
  } cases[] = {
      {"person", {{&Contact::firstName, " Mario "}, {&Contact::lastName, "Rossi"}, {&Contact::company, "R Srl"}},
       "Mario Rossi"},
      {"surname only", {{&Contact::lastName, "Rossi"}, {&Contact::company, "Rossi Srl"}}, "Rossi"},
      {"company", {{&Contact::company, "Alfa Spa"}, {&Contact::email, "a@b.it"}}, "Alfa Spa"},
      {"saved without company name", {{&Contact::company, "-"}, {&Contact::email, "a@b.it"}}, "a@b.it"},
      {"mobile only", {{&Contact::mobile, "333 1"}}, "333 1"},
      {"phone only", {{&Contact::workPhone, "02 5"}}, "02 5"},
      {"place only", {{&Contact::city, "Pavia"}}, "Pavia"},
      {"nothing at all", {{&Contact::company, "  "}}, "Contatto 77"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    Contact contact;
    contact.office = kOffice;
    contact.id = 77;
    for (const auto &[field, value] : c.fields) contact.*field = QString::fromUtf8(value);
    // The name given by formattedName and the FN in the file must agree.
    EXPECT_EQ(formattedName(contact), QString::fromUtf8(c.fn));
    const VCard card = readVCard(toVCard(contact));
    ASSERT_TRUE(card.error.isEmpty()) << card.error.toStdString();
    EXPECT_EQ(card.one(QStringLiteral("FN")).values, QStringList{QString::fromUtf8(c.fn)});
  }
}

TEST(GroupwareFolder, EachOfficeKnowsAndPrunesOnlyItsOwnFiles) {
  QTemporaryDir tmp;
  const Vdir folder(tmp.path());
  const QString other = QStringLiteral("altro-ufficio");
  for (const QString &office : {kOffice, other})
    for (const qint32 id : {4, 41, 93}) {
      Contact c;
      c.office = office;
      c.id = id;
      ASSERT_TRUE(writeContact(folder, c));
      ASSERT_TRUE(writeAppointment(folder, Appointment{office, id, "x", {}, QDate(2024, 1, 2), QTime(8, 0), {}}, {}));
    }
  // Files that are no office's: written by hand, by an older version, or near-misses.
  for (const char *name : {"cliente-93.vcf", "attivita-41.ics", "cliente-093-altro-ufficio.vcf", "nota.vcf",
                           "cliente-x-altro-ufficio.vcf"}) {
    QFile f(QDir(tmp.path()).filePath(QLatin1String(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const auto sorted = [](QList<qint32> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  EXPECT_EQ(sorted(contactIds(folder, kOffice)), (QList<qint32>{4, 41, 93}));
  EXPECT_EQ(sorted(appointmentIds(folder, other)), (QList<qint32>{4, 41, 93}));
  EXPECT_NE(contactFileName(kOffice, 41), contactFileName(other, 41));
  EXPECT_NE(appointmentUid(kOffice, 41), appointmentUid(other, 41));

  // The list given is the ids to keep, so this removes contacts 41 and 93. Keeping 1000, which has
  // no file, does nothing, and both calls return 0.
  EXPECT_EQ(pruneContacts(folder, kOffice, {4}), 0);
  EXPECT_EQ(pruneAppointments(folder, kOffice, {41, 1000}), 0);
  EXPECT_EQ(sorted(contactIds(folder, kOffice)), QList<qint32>{4});
  EXPECT_EQ(sorted(appointmentIds(folder, kOffice)), QList<qint32>{41});
  // The other office's files are left as they were.
  EXPECT_EQ(sorted(contactIds(folder, other)), (QList<qint32>{4, 41, 93}));
  EXPECT_EQ(sorted(appointmentIds(folder, other)), (QList<qint32>{4, 41, 93}));
  for (const char *name : {"cliente-93.vcf", "attivita-41.ics", "cliente-093-altro-ufficio.vcf", "nota.vcf",
                           "cliente-x-altro-ufficio.vcf"})
    EXPECT_TRUE(QFileInfo::exists(QDir(tmp.path()).filePath(QLatin1String(name)))) << name;
  // An identity that could reach outside the folder names nothing.
  EXPECT_TRUE(contactIds(folder, QStringLiteral("../x")).isEmpty());
  // An asterisk as identity is not taken as a pattern; this prune returns 0 like the ones above.
  EXPECT_EQ(pruneContacts(folder, QStringLiteral("*"), {}), 0);
}

TEST(GroupwareFolder, WritesReplaceRemovesAndRefusesWhatCannotBeWritten) {
  QTemporaryDir tmp;
  const Vdir folder(tmp.filePath(QStringLiteral("a/b/rubrica")));
  // The folder and its two missing parents are created.
  ASSERT_TRUE(folder.ensureReachable());  // created with its parents
  EXPECT_TRUE(QFileInfo(folder.path()).isDir());

  Contact c;
  c.office = kOffice;
  c.id = 5;
  c.company = QStringLiteral("Prima");
  ASSERT_TRUE(writeContact(folder, c));
  c.company = QStringLiteral("Seconda");
  ASSERT_TRUE(writeContact(folder, c));
  // One file per id, holding the last text, and no temporary file left behind.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{contactFileName(kOffice, 5)});
  EXPECT_EQ(readVCard(readAll(QDir(folder.path()).filePath(contactFileName(kOffice, 5)))).one("ORG").values,
            QStringList{"Seconda"});

  EXPECT_TRUE(removeContact(folder, kOffice, 5));
  EXPECT_TRUE(folder.fileNames(QStringLiteral(".vcf")).isEmpty());
  // Removing an id with no file still reports success.
  EXPECT_TRUE(removeContact(folder, kOffice, 5));  // nothing left to remove

  // An item whose file name is taken by a folder cannot be written; the folder stays.
  ASSERT_TRUE(QDir(folder.path()).mkdir(appointmentFileName(kOffice, 9)));
  // A folder with the file's name cannot be replaced by the file, and the write reports failure.
  EXPECT_FALSE(writeAppointment(folder, Appointment{kOffice, 9, "x", {}, QDate(2024, 1, 2), QTime(8, 0), {}}, {}));
  EXPECT_TRUE(QFileInfo(QDir(folder.path()).filePath(appointmentFileName(kOffice, 9))).isDir());

  // A folder that cannot be created (its parent is a regular file), and no folder at all.
  QFile plain(tmp.filePath(QStringLiteral("file")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // The parent path is a regular file, so the folder cannot be created.
  EXPECT_FALSE(Vdir(tmp.filePath(QStringLiteral("file/calendario"))).ensureReachable());
  // A path that is a regular file is not a usable folder.
  EXPECT_FALSE(Vdir(tmp.filePath(QStringLiteral("file"))).ensureReachable());
  // An empty path is refused as well.
  EXPECT_FALSE(Vdir(QString()).ensureReachable());
}

}  // namespace
