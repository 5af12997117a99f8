#include <libical/ical.h>

#include <QTimeZone>
#include <memory>

#include "groupware.h"

namespace Groupware {
namespace {

struct ComponentFree {
  void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

icaltimetype utc(const QDateTime &at) {
  return icaltime_from_timet_with_zone(static_cast<time_t>(at.toSecsSinceEpoch()), 0,
                                       icaltimezone_get_utc_timezone());
}

icaltimetype dateOnly(const QDate &date) {
  icaltimetype t = icaltime_null_date();
  t.year = date.year();
  t.month = date.month();
  t.day = date.day();
  return t;
}

// A wall-clock time of the office's zone; the caller names the zone with a TZID parameter.
icaltimetype zoned(const QDateTime &at) {
  const QDateTime local = at.toTimeZone(QTimeZone(kTimeZone));
  icaltimetype t = icaltime_null_time();
  t.year = local.date().year();
  t.month = local.date().month();
  t.day = local.date().day();
  t.hour = local.time().hour();
  t.minute = local.time().minute();
  t.second = local.time().second();
  return t;
}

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

// The zone's rules from libical's zone data, named as calendar programs know it.
icalcomponent *zoneComponent(icaltimezone *zone) {
  icalcomponent *vtimezone = icalcomponent_new_clone(icaltimezone_get_component(zone));
  if (icalproperty *tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY))
    icalproperty_set_tzid(tzid, kTimeZone);
  return vtimezone;
}

void addZonedTime(icalcomponent *event, icalproperty *(*make)(icaltimetype), const QDateTime &at) {
  icalproperty *p = make(zoned(at));
  icalproperty_add_parameter(p, icalparameter_new_tzid(kTimeZone));
  icalcomponent_add_property(event, p);
}

}  // namespace

QByteArray toICalendar(const Appointment &appointment, const QDateTime &stamp) {
  if (!appointment.date.isValid()) return {};
  icaltimezone *zone = icaltimezone_get_builtin_timezone(kTimeZone);
  const bool allDay = !appointment.time.isValid();
  if (!allDay && !zone) return {};

  Component calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Orvix srl//Calvasto//IT"));
  if (!allDay) icalcomponent_add_component(calendar.get(), zoneComponent(zone));

  icalcomponent *event = icalcomponent_new_vevent();
  icalcomponent_add_component(calendar.get(), event);  // the calendar owns it from here
  icalcomponent_add_property(
      event,
      icalproperty_new_uid(appointmentUid(appointment.office, appointment.id).toUtf8().constData()));
  icalcomponent_add_property(
      event, icalproperty_new_dtstamp(utc(stamp.isValid() ? stamp : QDateTime::currentDateTimeUtc())));
  if (allDay) {
    icalcomponent_add_property(event, icalproperty_new_dtstart(dateOnly(appointment.date)));
    icalcomponent_add_property(event, icalproperty_new_dtend(dateOnly(appointment.date.addDays(1))));
  } else {
    const QDateTime start = officeInstant(appointment.date, appointment.time);
    addZonedTime(event, icalproperty_new_dtstart, start);
    const int minutes = appointment.duration.isValid()
                            ? appointment.duration.hour() * 60 + appointment.duration.minute()
                            : 0;
    if (minutes > 0) addZonedTime(event, icalproperty_new_dtend, start.addSecs(minutes * 60));
  }
  icalcomponent_add_property(event, icalproperty_new_summary(appointment.title.toUtf8().constData()));
  if (!appointment.description.isEmpty())
    icalcomponent_add_property(event,
                               icalproperty_new_description(appointment.description.toUtf8().constData()));

  char *text = icalcomponent_as_ical_string_r(calendar.get());
  if (!text) return {};
  QByteArray out(text);
  icalmemory_free_buffer(text);
  return out;
}

bool writeAppointment(const Vdir &folder, const Appointment &appointment, const QDateTime &stamp) {
  if (!isOfficeIdentity(appointment.office)) return false;
  const QByteArray text = toICalendar(appointment, stamp);
  return !text.isEmpty() && folder.put(appointmentFileName(appointment.office, appointment.id), text);
}

}  // namespace Groupware
