#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QtPlugin>

// What the libical module gives the program: the iCalendar text of one event. Only the module
// links libical; toICalendar loads it on the first event written, so a run that exports no
// appointment never loads it.
namespace Groupware {

struct CalendarEvent {
  QByteArray uid, summary, description;  // UTF-8; no description: none written
  QDateTime stamp;                       // when it was written (DTSTAMP)
  QDate day;                             // an all-day event when `start` is not valid
  QDateTime start, end;                  // written in the office's zone; no end when not valid
  bool cancelled = false;                // STATUS:CANCELLED
};

class CalendarWriter {
 public:
  virtual ~CalendarWriter() = default;
  // Empty when it cannot be written (the office's zone unknown to libical).
  virtual QByteArray eventText(const CalendarEvent &event) = 0;
};

}  // namespace Groupware

#define CALVASTO_GROUPWARE_CALENDAR_IID "it.orvix.calvasto.CalendarWriter/1"
Q_DECLARE_INTERFACE(Groupware::CalendarWriter, CALVASTO_GROUPWARE_CALENDAR_IID)
