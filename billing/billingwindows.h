#pragma once

// Registers the billing windows (the wizard, drafts and invoices).
// The application calls it before the login window opens.
void registerBillingWindows();
