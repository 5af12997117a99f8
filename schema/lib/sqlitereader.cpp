/*
 * Opens an SQLite file through the engine's C interface, registers the program's Jet functions on
 * it, and turns every engine failure into a DAL::DbError made of the caller's failure text and the
 * engine's message. exec runs a whole script. rows prepares a query, steps it to the end
 * collecting each column as text, hands the last step code to checkStep, then finalizes the
 * statement.
 */
#include "sqlitereader.h"

#include <sqlite3.h>

#include "dal/dberror.h"
#include "dal/dialect.h"

namespace Schema {

SqliteReader::SqliteReader(const QString &path, bool readOnly, QString failure)
    : failure_(std::move(failure)) {
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK ||
      !DAL::registerJetFunctions(db_))
    fail();
  // Waits up to ten seconds for another connection's lock before a step gives SQLITE_BUSY and
  // fails.
  sqlite3_busy_timeout(db_, 10000);
}

SqliteReader::~SqliteReader() { sqlite3_close(db_); }  // an open read transaction just ends

void SqliteReader::fail() {
  throw DAL::DbError(
      0, QStringLiteral("%1: %2.").arg(failure_, QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "")));
}

void SqliteReader::exec(const QString &script) {
  if (sqlite3_exec(db_, script.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

sqlite3_stmt *SqliteReader::prepare(const QString &sql) {
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) fail();
  return st;
}

void SqliteReader::checkStep(sqlite3_stmt *st, int rc) {
  // The loop in rows stops on the first code other than SQLITE_ROW, so SQLITE_DONE there means
  // every row was read.
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  sqlite3_finalize(st);
  fail();
}

QList<QStringList> SqliteReader::rows(const QString &sql) {
  sqlite3_stmt *st = prepare(sql);
  QList<QStringList> out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    QStringList row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
      row << (t ? QString::fromUtf8(t) : QString());
    }
    out << row;
  }
  checkStep(st, rc);
  sqlite3_finalize(st);
  return out;
}

}  // namespace Schema
