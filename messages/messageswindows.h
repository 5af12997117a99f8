#pragma once

// Registers the windows of messages and documents (sending, received messages, recipient picker,
// the document archive, attachments and the hand-over register).
// The application calls it before the login window opens.
void registerMessagesWindows();
