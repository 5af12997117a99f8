#include "billingwindows.h"

#include "ui/windowregistry.h"

void registerBillingWindows() {}
