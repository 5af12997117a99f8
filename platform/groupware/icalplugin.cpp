// The libical module: iCalendar events behind Groupware::CalendarWriter.
#include <libical/ical.h>

#include <QObject>
#include <QTimeZone>
#include <memory>

#include "calendarwriter.h"
#include "groupware.h"

namespace {

// Deleter for Component, so the calendar is freed with icalcomponent_free along with every
// component added to it.
struct ComponentFree {
  void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Whole seconds since the epoch as a UTC time; milliseconds are dropped.
icaltimetype utc(const QDateTime &at) {
  return icaltime_from_timet_with_zone(static_cast<time_t>(at.toSecsSinceEpoch()), 0,
                                       icaltimezone_get_utc_timezone());
}

// Starting from the null date marks the value as a date, so DTSTART and DTEND carry no time of
// day.
icaltimetype dateOnly(const QDate &date) {
  icaltimetype t = icaltime_null_date();
  t.year = date.year();
  t.month = date.month();
  t.day = date.day();
  return t;
}

// A wall-clock time of the office's zone; the caller names the zone with a TZID parameter.
icaltimetype zoned(const QDateTime &at) {
  // Converting first means a start given in any zone is written as the office's wall-clock time.
  const QDateTime local = at.toTimeZone(QTimeZone(Groupware::kTimeZone));
  icaltimetype t = icaltime_null_time();
  t.year = local.date().year();
  t.month = local.date().month();
  t.day = local.date().day();
  t.hour = local.time().hour();
  t.minute = local.time().minute();
  t.second = local.time().second();
  return t;
}

// The zone's rules from libical's zone data, named as calendar programs know it.
icalcomponent *zoneComponent(icaltimezone *zone) {
  // Clones the zone's component because the original belongs to libical; the calendar then owns
  // and frees the clone.
  icalcomponent *vtimezone = icalcomponent_new_clone(icaltimezone_get_component(zone));
  // Renames the TZID so the VTIMEZONE matches the TZID parameter that addZonedTime puts on each
  // time.
  if (icalproperty *tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY))
    icalproperty_set_tzid(tzid, Groupware::kTimeZone);
  return vtimezone;
}

// make is a property constructor such as icalproperty_new_dtstart; the value is a floating
// wall-clock time tied to the zone by the parameter added here.
void addZonedTime(icalcomponent *event, icalproperty *(*make)(icaltimetype), const QDateTime &at) {
  icalproperty *p = make(zoned(at));
  icalproperty_add_parameter(p, icalparameter_new_tzid(Groupware::kTimeZone));
  icalcomponent_add_property(event, p);
}

// Qt plugin that gives the iCalendar text of one event.
class ICalPlugin : public QObject, public Groupware::CalendarWriter {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID CALVASTO_GROUPWARE_CALENDAR_IID)
  Q_INTERFACES(Groupware::CalendarWriter)

 public:
  QByteArray eventText(const Groupware::CalendarEvent &e) override {
    icaltimezone *zone = icaltimezone_get_builtin_timezone(Groupware::kTimeZone);
    const bool allDay = !e.start.isValid();
    // Only timed events need the zone, so an all-day event is still written when libical lacks the
    // office's zone.
    if (!allDay && !zone) return {};

    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Orvix srl//Calvasto//IT"));
    if (!allDay) icalcomponent_add_component(calendar.get(), zoneComponent(zone));

    icalcomponent *event = icalcomponent_new_vevent();
    icalcomponent_add_component(calendar.get(), event);  // the calendar owns it from here
    icalcomponent_add_property(event, icalproperty_new_uid(e.uid.constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(utc(e.stamp)));
    if (allDay) {
      icalcomponent_add_property(event, icalproperty_new_dtstart(dateOnly(e.day)));
      // DTEND is exclusive, so a one-day event ends at the start of the following day.
      icalcomponent_add_property(event, icalproperty_new_dtend(dateOnly(e.day.addDays(1))));
    } else {
      addZonedTime(event, icalproperty_new_dtstart, e.start);
      if (e.end.isValid()) addZonedTime(event, icalproperty_new_dtend, e.end);
    }
    icalcomponent_add_property(event, icalproperty_new_summary(e.summary.constData()));
    if (!e.description.isEmpty())
      icalcomponent_add_property(event, icalproperty_new_description(e.description.constData()));
    if (e.cancelled) icalcomponent_add_property(event, icalproperty_new_status(ICAL_STATUS_CANCELLED));

    // The _r variant returns a buffer owned by the caller; it is copied into the QByteArray before
    // being freed.
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    if (!text) return {};
    QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
  }
};

}  // namespace

#include "icalplugin.moc"
