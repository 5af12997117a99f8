#include <libical/ical.h>

#include <memory>

#include "groupware.h"

namespace Groupware {
namespace {

struct ComponentFree {
  void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Date and time of day as written, with no time zone: calendar programs show it at that hour
// wherever they run, as the office planned it.
icaltimetype floating(const QDate &date, const QTime &time) {
  icaltimetype t = icaltime_null_time();
  t.year = date.year();
  t.month = date.month();
  t.day = date.day();
  if (time.isValid()) {
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
  }
  t.is_date = 0;
  t.zone = nullptr;
  return t;
}

icaltimetype utc(const QDateTime &at) {
  return icaltime_from_timet_with_zone(static_cast<time_t>(at.toSecsSinceEpoch()), 0,
                                       icaltimezone_get_utc_timezone());
}

}  // namespace

QString appointmentUid(qint32 id) { return QStringLiteral("attivita-%1@calvasto").arg(id); }
QString appointmentFileName(qint32 id) { return QStringLiteral("attivita-%1.ics").arg(id); }

QByteArray toICalendar(const Appointment &appointment, const QDateTime &stamp) {
  if (!appointment.date.isValid()) return {};
  Component calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Orvix srl//Calvasto//IT"));

  icalcomponent *event = icalcomponent_new_vevent();
  icalcomponent_add_component(calendar.get(), event);  // the calendar owns it from here
  icalcomponent_add_property(event,
                             icalproperty_new_uid(appointmentUid(appointment.id).toUtf8().constData()));
  icalcomponent_add_property(
      event, icalproperty_new_dtstamp(utc(stamp.isValid() ? stamp : QDateTime::currentDateTimeUtc())));
  icalcomponent_add_property(event, icalproperty_new_dtstart(floating(appointment.date, appointment.time)));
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
  const QByteArray text = toICalendar(appointment, stamp);
  return !text.isEmpty() && folder.put(appointmentFileName(appointment.id), text);
}

}  // namespace Groupware
