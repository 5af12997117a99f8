#pragma once

// The frame's alert timer "Polling1" and the operator's reminders.
//
// Once a minute the frame asks whether something new concerns the logged-in operator: messages
// addressed to them, activities and phone calls someone else assigned to them, and today's
// reminders that have come due. Each finding is announced in one Yes/No box; Yes opens the matching
// window (by name, through the window registry: a window not built yet is skipped). Every check
// clears the flags only of the rows it announced, so a row arriving while a box waits is announced
// at the next tick. On a server, a check that found nothing asks again only once one of the
// tables it reads has been written (the server announces it), or the operator or the connection
// has changed; on the file every tick asks.
//
// Promemoria holds today's pending reminders: key = ACTIVITY_ID as text, item = the alarm moment
// (QDateTime: the planned time minus the advance, on the day the reminders were loaded).

// Empties Promemoria and loads the operator's pending reminders for today. Called when the frame
// loads, after a reminder fired, after a forced password change and by the activity window after
// a save.
void CaricaPromemoria();

void ControllaNuoviMessaggi();    // NEWS_EMPLOYEE_RT rows flagged SHOWALERT for the operator
void ControllaNuoveAttivita();    // activities (not phone calls) assigned by someone else
void ControllaNuoveTelefonate();  // phone calls assigned by someone else
// Reminders whose alarm minute has come. Promemoria is read again first on a new day and whenever
// ACTIVITY may have been written since it was read (on the file, every minute; on a server, after
// its announcement), so a reminder written or moved by another desk rings at its time.
void ControllaPromemoria();

// One tick of Polling1: the four checks in order. Nothing runs while a box of an earlier tick
// still waits, while a forced password change is pending, or while the frame is not shown. The
// questions never take keys typed for something else: while a record is being edited the checks
// wait for its save or cancel, and after any key pressed in the program for a few quiet seconds;
// no typed key answers their boxes (Ui::MessageBoxRequest::keysAnswer).
void Polling1_Timer();

// Hands CaricaPromemoria and the tick to the frame (Main::setAlertHandlers).
void installAlertHandlers();
