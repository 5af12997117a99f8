#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

// A database read through the engine's own interface, with the program's collation and functions,
// for the tools that read a schema or an office file as it is stored. Every failure is a
// DAL::DbError: `failure` followed by the engine's reason.
//   Schema::SqliteReader file(path, /*readOnly=*/true, QStringLiteral("Il file non si legge"));
//   for (const QStringList &row : file.rows("SELECT name FROM sqlite_master")) ...
namespace Schema {

class SqliteReader {
 public:
  SqliteReader(const QString &path, bool readOnly, QString failure);
  ~SqliteReader();
  SqliteReader(const SqliteReader &) = delete;
  SqliteReader &operator=(const SqliteReader &) = delete;

  void exec(const QString &script);
  QList<QStringList> rows(const QString &sql);  // every value as text, NULL as a null QString
  sqlite3_stmt *prepare(const QString &sql);
  // After sqlite3_step gave rc: throws (and finalizes st) when the step failed.
  void checkStep(sqlite3_stmt *st, int rc);

 private:
  [[noreturn]] void fail();
  sqlite3 *db_ = nullptr;
  QString failure_;
};

}  // namespace Schema
