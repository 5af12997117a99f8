#pragma once

// Registers the deadline windows (classification tables, deadline types, deadlines, monthly grid).
// The application calls it before the login window opens.
void registerDeadlinesWindows();
