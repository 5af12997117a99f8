#pragma once

// Registers the time-report windows (entry, validation, stopwatches, weekly sheet, cases).
// The application calls it before the login window opens.
void registerTimereportsWindows();
