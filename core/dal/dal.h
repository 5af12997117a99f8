#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "connection.h"

// The program's data access layer: one connection for the whole run, opened on the first query.
namespace DAL {

// File name of the office database, looked up in the working directory unless set.
inline constexpr const char *kDatabaseFile = "Vazazuru_Ravarad.mdb";
void setDatabasePath(const QString &path);  // tests and the init tool
QString databasePath();

void ApriConnessione();                       // replaces any earlier connection; throws DbError
Recordset OpenRecordset(const QString &sql);  // opens the connection when there is none; throws
// Runs a command; on failure reports it once through the error reporter (the program's box)
// and returns the error to the caller.
std::optional<DbError> ExecuteSQL(const QString &sql);
// Runs a prepared command (connection().prepare) with one set of values; a failure is reported
// and returned as ExecuteSQL does.
std::optional<DbError> ExecutePrepared(Prepared &command, const QVariantList &values);
// As ExecuteSQL, without the box: for callers that report failures their own way.
std::optional<DbError> ExecuteSQLSilent(const QString &sql);
// How ExecuteSQL reports a failed command; the user-interface layer installs its box. Without
// one the failure is only returned.
using ErrorReporter = std::function<void(const DbError &)>;
void setErrorReporter(ErrorReporter reporter);

qint32 GetMaxId(const QString &table);
qint64 LastInsertId();
bool isOpen();
void ChiudiConnessione();
Connection &connection();  // opens when needed

// Groups several writes: commits on commit(), rolls back when left without it.
// Nested scopes join the outer transaction.
class Transaction {
 public:
  Transaction();
  ~Transaction();
  void commit();
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;

 private:
  bool owner_ = false;
  bool done_ = false;
};

}  // namespace DAL
