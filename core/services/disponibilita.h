#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// Whether an employee or a meeting room is free for an interval of a day, against the other
// entries of ACTIVITY planned for that day (and, for a room, the meetings stored in it).
namespace DAL {

// How a single other open entry of the day counts. The meeting's participant picker asks with the
// meeting already in each participant's agenda: that one entry is the meeting itself and never
// makes the participant busy. An activity being saved compares it like any other.
enum class SingleEntry { Free, Compared };

// What a check leaves out: the activity being edited, and the entries of the meeting being edited
// (its own booking is no conflict with itself). 0 = none.
struct Escludi {
  qint32 attivita = 0;
  qint32 riunione = 0;
};

// The entry that makes an employee or a room busy.
struct Impegno {
  qint32 attivitaId = 0;  // 0: a meeting stored in the room, none of its entries
  qint32 riunioneId = 0;  // the meeting it belongs to; 0 for none
  QString titolo;         // the activity's subject, or the meeting's topic
  QDateTime inizio;
  QDateTime termine;  // before inizio when the entry has no estimated length
};

// The first entry (in order of start) that makes the employee busy; nothing = free. durata is
// read as hours and minutes.
std::optional<Impegno> ImpegnoDipendente(const QDate &data, const QTime &ora, const QTime &durata,
                                         qint32 employeeId, Escludi escludi, SingleEntry single);

// The first booking of the room (an entry not cancelled, done ones included, or a meeting stored
// in it) that makes it busy; nothing = free.
std::optional<Impegno> ImpegnoSala(const QDate &data, const QTime &ora, const QTime &durata, qint32 salaId,
                                   qint32 escludiRiunione = 0);

// True = free. attivitaId (0 = a new activity) is the activity being edited, never compared with
// itself.
bool VerificaDisponibilitaDipendente(const QDate &data, const QTime &ora, const QTime &durata,
                                     qint32 employeeId, qint32 attivitaId,
                                     SingleEntry single = SingleEntry::Free);

// True = free.
bool VerificaDisponibilitaSala(const QDate &data, const QTime &ora, const QTime &durata, qint32 salaId);

}  // namespace DAL
