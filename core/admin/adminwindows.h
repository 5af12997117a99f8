#pragma once

// Registers the password windows ("Accesso", "Gestione_Accesso") and the configuration window
// ("Conf_Applicazione") with the window registry, and hands the alert checks and the reminders'
// loading to the frame. The application calls it before the login window opens.
void registerAdminWindows();
