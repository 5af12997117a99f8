#pragma once

#include <QString>

namespace DAL {
class Connection;
}

namespace Schema {

struct DemoOperator {
  const char *cognome;
  const char *nome;
  bool supervisor;
};

// The operators the demo office logs in with (all share the demo password).
const DemoOperator *demoOperators(int *count);

// Fills a new database with a small office: divisions, employees, clients, service items,
// rooms, activities and a few hundred time reports over the last three months.
// `archivio`: the documents' folder when not beside the database (addDemoDocuments).
void addDemoOffice(DAL::Connection &db, const QString &demoPassword, const QString &archivio = {});
// Today's and the last days' time reports of the demo operators (demo_timereports.cpp).
void addDemoTimereports(DAL::Connection &db);

}  // namespace Schema
