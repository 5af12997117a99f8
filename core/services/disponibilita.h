#pragma once

#include <QDate>
#include <QTime>

// Whether an employee or a meeting room is free for an interval of a day, against the other
// entries of ACTIVITY planned for that day.
namespace DAL {

// True = free. durata is read as hours and minutes; attivitaId (0 = a new activity) is the
// activity being edited, never compared with itself. A single other open entry on the day never
// makes the employee busy (meeting participants rely on it: their own entry is that one).
bool VerificaDisponibilitaDipendente(const QDate &data, const QTime &ora, const QTime &durata,
                                     qint32 employeeId, qint32 attivitaId);

// True = free. Every entry of the room not cancelled counts, done ones included.
bool VerificaDisponibilitaSala(const QDate &data, const QTime &ora, const QTime &durata, qint32 salaId);

}  // namespace DAL
