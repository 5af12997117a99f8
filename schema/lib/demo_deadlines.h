#pragma once

#include <QDate>
#include <QVector>

namespace DAL {
class Connection;
}

namespace Schema {

// The demo office's deadline work: the clients' classification lists and their links, a few
// deadline types and about forty deadlines this month and next, some executed, some verified,
// some overdue. employees[0] is the supervisor who verifies.
void addDemoDeadlines(DAL::Connection &db, const QDate &today, const QVector<int> &employees,
                      const QVector<int> &clients);

}  // namespace Schema
