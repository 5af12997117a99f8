#pragma once

// Registers the windows of the application core with the window registry. The application calls
// one such function per library before the login window opens.
void registerCoreWindows();
