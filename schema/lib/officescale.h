#pragma once

#include <QString>

namespace DAL {
class Connection;
}

// Grows an office (normally the demo office) to five years of a real office, up to today, so
// that speed can be measured where it matters:
//
//   DAL::Connection db(path);
//   Schema::growToOfficeScale(db, {.seed = 7});             // about 2,000 clients, 200,000 reports
//   Schema::growToOfficeScale(db, {.seed = 7, .scale = 0.01});  // the same shape, a hundredth
//
// The same seed gives the same rows (dates follow Clock::today()). Everything is written in one
// transaction through the connection, so the storage forms hold as for any other write.
namespace Schema {

struct OfficeScale {
  unsigned seed = 1;
  double scale = 1.0;  // multiplies every count below
  // Share of the reports older than two weeks that a supervisor has validated: below 1, an
  // office whose supervisor validates rarely (every other row the same at any share).
  double validated = 1.0;
  // Open activities and calls, beyond the office's own, of one operator who lets work pile up.
  int openActivities = 0;
  QString busyOperator = QStringLiteral("Rossi");
};

// The counts at scale 1.
struct OfficeScaleSize {
  int employees = 15;  // added to the office's own
  int clients = 2000;
  int reports = 200000;
  int bigClientReports = 10000;  // billable, not invoiced, all of one client (part of `reports`)
  int activities = 50000;
  int deadlines = 20000;
  int messages = 10000;
  int documents = 1000;  // drafts and invoices
  int cases = 2000;
};

// The name of the client whose work is all still to be billed.
QString officeScaleBigClient();

// Adds the rows; throws DAL::DbError (and writes nothing) when a statement fails.
void growToOfficeScale(DAL::Connection &db, const OfficeScale &options);

}  // namespace Schema
