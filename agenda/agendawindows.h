#pragma once

// Registers the activity, phone-call, agenda and meeting windows.
// The application calls it before the login window opens.
void registerAgendaWindows();
