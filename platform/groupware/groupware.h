#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>

// Appointments and contacts written for calendar and address-book programs: one file per item
// in a folder those programs read and sync (a "vdir"), events as iCalendar, contacts as vCard
// 3.0. File names and UIDs come from the item's id only, so writing an item again replaces its
// earlier file.
//
//   Groupware::Vdir calendario(path);
//   if (!calendario.ensureReachable()) ...refuse...
//   Groupware::Appointment a{42, "Visita", "", QDate(2024, 5, 10), QTime(9, 30)};
//   bool ok = Groupware::writeAppointment(calendario, a, QDateTime::currentDateTimeUtc());
namespace Groupware {

// A calendar event at a local time of day, with no time zone ("floating") and no alarm.
struct Appointment {
  qint32 id = 0;
  QString title;
  QString description;  // empty: no description
  QDate date;           // no date: the event cannot be written
  QTime time;           // no time of day: midnight
};

// A person or company of the address book; every text may be empty.
struct Contact {
  qint32 id = 0;
  QString firstName, lastName, company;
  QString workPhone, workPhone2, fax, mobile, email;
  QString street, postalCode, city, province;  // the work address
};

// ---- Files ---------------------------------------------------------------------------------------
// The iCalendar text of one event; stamp is when it was written (DTSTAMP). Empty when the
// event has no date.
QByteArray toICalendar(const Appointment &appointment, const QDateTime &stamp);
// The vCard 3.0 text of one contact: CRLF line ends, lines folded at 75 octets.
QByteArray toVCard(const Contact &contact);

QString appointmentFileName(qint32 id);
QString contactFileName(qint32 id);
QString appointmentUid(qint32 id);
QString contactUid(qint32 id);

// vCard text escaping: backslash, comma, semicolon and line breaks.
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
bool removeContact(const Vdir &folder, qint32 id);

}  // namespace Groupware
