#include "timereportswindows.h"

#include "ui/windowregistry.h"

void registerTimereportsWindows() {}
