#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

#include "connection.h"

// The program's data access layer: one connection for the whole run, opened on the first query.
namespace DAL {

// File name of the office database, looked up in the working directory unless set.
inline constexpr const char *kDatabaseFile = "Vazazuru_Ravarad.mdb";
void setDatabasePath(const QString &path);  // tests and the init tool; the office is then this file
QString databasePath();

// An office whose desks are separate machines lives on a PostgreSQL server: this file in the
// working folder says which, with one line "server = <libpq connection string>" (a service of
// pg_service.conf, or host/dbname/user; the password only in libpq's .pgpass).
inline constexpr const char *kServerSettingFile = "calvasto-server.conf";
void setServerOffice(const QString &conninfo);  // tests and tools: this server, whatever the folder says
// The server the office lives on, or none when it is the file. Throws DbError when the setting
// file cannot be read or writes a password.
std::optional<QString> serverOffice();
// The office as messages name it: the file's full path, or the server's connection string.
QString officeDescription();

void ApriConnessione();                       // replaces any earlier connection; throws DbError
Recordset OpenRecordset(const QString &sql);  // opens the connection when there is none; throws
// Runs a command; on failure reports it once through the error reporter (the program's box)
// and returns the error to the caller.
std::optional<DbError> ExecuteSQL(const QString &sql);
// Runs a prepared command (connection().prepare) with one set of values; a failure is reported
// and returned as ExecuteSQL does.
std::optional<DbError> ExecutePrepared(Prepared &command, const QVariantList &values);
// Waits for the runs of a command prepared with Outcome::Later; a failure among them is reported
// and returned as ExecuteSQL does.
std::optional<DbError> FinishPrepared(Prepared &command);
// As ExecuteSQL, without the box: for callers that report failures their own way.
std::optional<DbError> ExecuteSQLSilent(const QString &sql);
// How ExecuteSQL reports a failed command; the user-interface layer installs its box. Without
// one the failure is only returned.
using ErrorReporter = std::function<void(const DbError &)>;
void setErrorReporter(ErrorReporter reporter);

qint32 GetMaxId(const QString &table);
qint64 LastInsertId();
// Rows the last write changed (triggers' own writes left out): 0 after an UPDATE whose row is gone.
qint64 RowsAffected();
// The hours of a time-of-day column over the rows of `fromWhere` ("FROM … WHERE …"), each row
// counted as OreDecimali counts it. The rows are read grouped by their time, so a year of time
// reports is not fetched one by one, and summed in hundredths, exactly. Throws DbError.
double SommaOre(const QString &colonna, const QString &fromWhere);
// SommaOre for each value of the whole-number column `per` in one reading (rows whose `per` is
// null left out), each figure exactly what SommaOre gives for that value's rows.
QHash<qint64, double> SommaOrePer(const QString &per, const QString &colonna, const QString &fromWhere);
bool isOpen();
void ChiudiConnessione();
Connection &connection();  // opens when needed

// Runs fn at once when no transaction scope is open, else once the outermost one has ended
// (committed or rolled back). A box shown inside a transaction would keep the file locked for
// every other desk for as long as the operator takes to read it; the failure boxes wait here.
void AfterTransaction(std::function<void()> fn);

// Groups several writes: commits on commit(), rolls back when left without it.
// Nested scopes join the outer transaction. The constructor (BEGIN) and commit() throw DbError:
// a handler catches it outside the scope, once everything has been rolled back.
class Transaction {
 public:
  Transaction();                          // on the program's connection
  explicit Transaction(Connection &db);  // on any, another desk's in tests and tools
  ~Transaction();
  void commit();
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;

 private:
  explicit Transaction(Connection *other);
  Connection *other_;  // nullptr: the program's connection
  bool owner_ = false;
  bool done_ = false;
};

}  // namespace DAL
