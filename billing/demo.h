#pragma once

// The demo office's billing: this year's counters and a few drafts and invoices, made by the
// billing save from the office's billable time reports, so their totals follow the billing rules.
// Runs on the program's connection (DAL::setDatabasePath) after Schema::addDemoOffice; throws
// DAL::DbError when a statement fails.
namespace Billing {

void addDemoDocuments();

}  // namespace Billing
