#pragma once

// Registers the internal-message windows (sending, received messages, recipient picker).
// The application calls it before the login window opens.
void registerMessagesWindows();
