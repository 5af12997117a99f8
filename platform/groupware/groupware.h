#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

// Appointments and contacts written for calendar and address-book programs: one file per item
// in a folder those programs read and sync (a "vdir"), events as iCalendar, contacts as vCard
// 3.0. File names and UIDs come from the office's identity and the item's id, so writing an
// item again replaces its earlier file and two offices sharing a folder never meet.
//
//   Groupware::Vdir calendario(path);
//   if (!calendario.ensureReachable()) ...refuse...
//   Groupware::Appointment a{"5f0c…", 42, "Visita", "", QDate(2024, 5, 10), QTime(9, 30), QTime(1, 0)};
//   bool ok = Groupware::writeAppointment(calendario, a, QDateTime::currentDateTimeUtc());
namespace Groupware {

// The zone of the office's times: calendars elsewhere show them at the right hour.
inline constexpr char kTimeZone[] = "Europe/Rome";

// A calendar event without alarm: at a time of day in the office's zone, or all day long.
struct Appointment {
  QString office;       // the office's identity: letters, digits and '-' only
  qint32 id = 0;
  QString title;
  QString description;  // empty: no description
  QDate date;           // no date: the event cannot be written
  QTime time;           // no time of day: an all-day event
  QTime duration;       // as a time of day (01:30 is an hour and a half); none or 00:00: no end
  bool cancelled = false;  // written as a cancelled event, so synced calendars show it called off
};

// A person or company of the address book; every text may be empty.
struct Contact {
  QString office;  // as Appointment::office
  qint32 id = 0;
  QString firstName, lastName, company;
  QString workPhone, workPhone2, fax, mobile, email;
  QString street, postalCode, city, province;  // the work address
};

// ---- Files ---------------------------------------------------------------------------------------
// The iCalendar text of one event; stamp is when it was written (DTSTAMP). Empty when the
// event has no date.
QByteArray toICalendar(const Appointment &appointment, const QDateTime &stamp);
// The vCard 3.0 text of one contact: CRLF line ends, lines folded at 75 octets. A company
// (a company name and no person's name) is marked as an organisation.
QByteArray toVCard(const Contact &contact);

QString appointmentFileName(const QString &office, qint32 id);
QString contactFileName(const QString &office, qint32 id);
QString appointmentUid(const QString &office, qint32 id);
QString contactUid(const QString &office, qint32 id);
// True when the text can stand in a file name and a UID as an office's identity.
bool isOfficeIdentity(const QString &office);
// True for a company: a company name and no person's name.
bool isOrganisation(const Contact &contact);
// The name a contact is shown by: the person, else the company, else its first address,
// number or place; never empty.
QString formattedName(const Contact &contact);

// A text as both kinds of file take it: each line break (CR LF, a lone CR, a lone LF) becomes
// one LF, a tab stays, any other control character is dropped (neither format allows one raw).
QString plainText(const QString &text);
// vCard text escaping of the plain text: backslash, comma, semicolon and line breaks.
QString escapeVCardText(const QString &text);
// Splits one logical line into physical lines of at most 75 octets, never inside a character.
QByteArray foldLine(const QByteArray &line);

// ---- Folders -------------------------------------------------------------------------------------
// A folder holding one file per item.
class Vdir {
 public:
  explicit Vdir(QString path) : path_(std::move(path)) {}
  const QString &path() const { return path_; }

  // Creates the folder when missing; true when it then exists and can be written to.
  bool ensureReachable() const;
  // Replaces the file at once: readers see the old content or the new one, never a part.
  bool put(const QString &fileName, const QByteArray &content) const;
  // True when no such file remains.
  bool remove(const QString &fileName) const;
  QStringList fileNames(const QString &suffix) const;  // e.g. ".vcf", sorted

 private:
  QString path_;
};

// Each gives false when the item's file could not be written.
bool writeAppointment(const Vdir &folder, const Appointment &appointment, const QDateTime &stamp);
bool writeContact(const Vdir &folder, const Contact &contact);
bool removeContact(const Vdir &folder, const QString &office, qint32 id);

// The ids of one office's items that the folder holds, read from the file names; files of
// other offices and any other file are not this office's.
QList<qint32> appointmentIds(const Vdir &folder, const QString &office);
QList<qint32> contactIds(const Vdir &folder, const QString &office);
// Removes the files of the office's items whose id is not in `keep`: the folder then mirrors
// what the office exports. Gives how many files could not be removed.
int pruneAppointments(const Vdir &folder, const QString &office, const QSet<qint32> &keep);
int pruneContacts(const Vdir &folder, const QString &office, const QSet<qint32> &keep);

}  // namespace Groupware
