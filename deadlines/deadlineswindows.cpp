#include "deadlineswindows.h"

#include "ui/windowregistry.h"

void registerDeadlinesWindows() {}
