#pragma once

// Registers the meeting rooms, the meetings and their pickers, and the meeting seen from the
// agenda. Called by registerAgendaWindows.
void registerRiunioniWindows();

namespace AgendaDemo {

// The demo office's meeting: three employees, one of them confirmed, with their agenda entries
// made by the participant picker's own writes. Runs on the program's connection
// (DAL::setDatabasePath) after Schema::addDemoOffice; throws DAL::DbError when a statement fails.
void addDemoMeeting();

}  // namespace AgendaDemo
