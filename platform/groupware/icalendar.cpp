#include <QTimeZone>

#include "calendarwriter.h"
#include "groupware.h"
#include "ui/programfiles.h"

namespace Groupware {
namespace {

// The instant of a date and time of day as the office's clocks show them. A time skipped when
// the clocks go forward is read with the offset in force before the change, so 02:30 of the
// spring day is 03:30 summer time, as calendar programs read such a time.
QDateTime officeInstant(const QDate &date, const QTime &time) {
  const QTimeZone zone(kTimeZone);
  const QDateTime at(date, time, zone);
  if (at.isValid()) return at;
  const QDateTime naive(date, time, Qt::UTC);
  return naive.addSecs(-zone.offsetFromUtc(naive.addDays(-1))).toTimeZone(zone);
}

}  // namespace

QByteArray toICalendar(const Appointment &appointment, const QDateTime &stamp) {
  if (!appointment.date.isValid()) return {};
  auto *writer = Ui::loadModule<CalendarWriter>(QStringLiteral(CALVASTO_CALENDAR_MODULE), "calendario");
  if (!writer) return {};
  CalendarEvent event;
  event.uid = appointmentUid(appointment.office, appointment.id).toUtf8();
  event.summary = plainText(appointment.title).toUtf8();
  event.description = plainText(appointment.description).toUtf8();
  event.stamp = stamp.isValid() ? stamp : QDateTime::currentDateTimeUtc();
  event.day = appointment.date;
  event.cancelled = appointment.cancelled;
  if (appointment.time.isValid()) {
    event.start = officeInstant(appointment.date, appointment.time);
    const int minutes =
        appointment.duration.isValid() ? appointment.duration.hour() * 60 + appointment.duration.minute() : 0;
    if (minutes > 0) event.end = event.start.addSecs(minutes * 60);
  }
  return writer->eventText(event);
}

bool writeAppointment(const Vdir &folder, const Appointment &appointment, const QDateTime &stamp) {
  if (!isOfficeIdentity(appointment.office)) return false;
  const QByteArray text = toICalendar(appointment, stamp);
  return !text.isEmpty() && folder.put(appointmentFileName(appointment.office, appointment.id), text);
}

}  // namespace Groupware
