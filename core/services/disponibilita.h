#pragma once

#include <QDate>
#include <QTime>

// Whether an employee or a meeting room is free for an interval of a day, against the other
// entries of ACTIVITY planned for that day.
namespace DAL {

// How a single other open entry of the day counts. The meeting's participant picker asks with the
// meeting already in each participant's agenda: that one entry is the meeting itself and never
// makes the participant busy. An activity being saved compares it like any other.
enum class SingleEntry { Free, Compared };

// True = free. durata is read as hours and minutes; attivitaId (0 = a new activity) is the
// activity being edited, never compared with itself.
bool VerificaDisponibilitaDipendente(const QDate &data, const QTime &ora, const QTime &durata,
                                     qint32 employeeId, qint32 attivitaId,
                                     SingleEntry single = SingleEntry::Free);

// True = free. Every entry of the room not cancelled counts, done ones included.
bool VerificaDisponibilitaSala(const QDate &data, const QTime &ora, const QTime &durata, qint32 salaId);

}  // namespace DAL
