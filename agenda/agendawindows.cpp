#include "agendawindows.h"

#include "ui/windowregistry.h"

void registerAgendaWindows() {}
