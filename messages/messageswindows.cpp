#include "messageswindows.h"

#include "ui/windowregistry.h"

void registerMessagesWindows() {}
