/*
 * Wraps one libpq connection to the office's server. The constructor checks the connection string,
 * connects, silences notices and fixes the encoding, date style and search path for every later
 * statement. query and exec turn any status other than a finished command or returned rows into a
 * DAL::DbError that carries the server's message and the statement. A COPY needs copyBegin, then
 * copyData any number of times, then copyEnd. copying_ is true while a COPY is open, so the
 * destructor can end it as failed before closing, and closing rolls back any open transaction.
 */
#include "serversession.h"

#include <libpq-fe.h>

#include "dal/dberror.h"
#include "dal/pgsession.h"

namespace Schema {
namespace {
QString serverText(const char *message) { return QString::fromUtf8(message).trimmed(); }
void quiet(void *, const char *) {}  // NOTICEs ("... already exists, skipping") are not errors
}  // namespace

// r_ frees the result with PQclear, so a PgResult owns the result it is given.
PgResult::PgResult(pg_result *r) : r_(r, PQclear) {}
int PgResult::rows() const { return PQntuples(r_.get()); }
int PgResult::columns() const { return PQnfields(r_.get()); }
bool PgResult::isNull(int row, int column) const { return PQgetisnull(r_.get(), row, column) != 0; }
// A NULL comes back from libpq as an empty string, so only isNull tells it apart from empty text.
QString PgResult::text(int row, int column) const {
  return QString::fromUtf8(PQgetvalue(r_.get(), row, column), PQgetlength(r_.get(), row, column));
}
QByteArray PgResult::bytes(int row, int column) const {
  return QByteArray(PQgetvalue(r_.get(), row, column), PQgetlength(r_.get(), row, column));
}

ServerSession::ServerSession(const QString &conninfo) {
  if (const QString refused = DAL::refusedConnectionString(conninfo); !refused.isEmpty())
    throw DAL::DbError(0, refused + QLatin1Char('.'));
  conn_ = PQconnectdb(conninfo.toUtf8().constData());
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    const QString why = conn_ ? serverText(PQerrorMessage(conn_)) : QStringLiteral("memoria esaurita");
    PQfinish(conn_);
    conn_ = nullptr;
    throw DAL::DbError(0, QStringLiteral("Impossibile collegarsi al server dello studio: %1").arg(why));
  }
  PQsetNoticeProcessor(conn_, quiet, nullptr);
  // Texts travel as UTF-8 and dates in the file's own form, whatever the server's settings; the
  // office is made in the schema "public", whatever the login's or the database's search path.
  exec(QStringLiteral("SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; "
                      "SET search_path TO public"));
}

ServerSession::~ServerSession() {
  // A copy given up half-way is ended as failed, so the server does not take it for a lost client.
  if (copying_) PQputCopyEnd(conn_, "copia interrotta");
  PQfinish(conn_);  // an open transaction ends rolled back
}

void ServerSession::fail(const QString &sql, const QString &text) const {
  throw DAL::DbError(0, QStringLiteral("Il server dello studio ha rifiutato il comando: %1").arg(text), sql);
}

void ServerSession::exec(const QString &sql) { query(sql); }

PgResult ServerSession::query(const QString &sql) {
  // A null result reads as PGRES_FATAL_ERROR, so it falls through to the error path, where the
  // connection's own message stands in for the result's.
  PGresult *r = PQexec(conn_, sql.toUtf8().constData());
  const ExecStatusType status = PQresultStatus(r);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return PgResult(r);
  const QString why = serverText(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
  PQclear(r);
  fail(sql, why);
}

void ServerSession::copyBegin(const QString &copySql) {
  PGresult *r = PQexec(conn_, copySql.toUtf8().constData());
  // Only PGRES_COPY_IN means the server waits for rows; an error result fails here and copying_
  // stays false.
  const bool ready = PQresultStatus(r) == PGRES_COPY_IN;
  const QString why = serverText(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
  PQclear(r);
  if (!ready) fail(copySql, why);
  copying_ = true;
}

void ServerSession::copyData(const QByteArray &rows) {
  // An empty buffer sends nothing, so a table whose rows already went out in full buffers ends
  // with no extra message.
  if (rows.isEmpty()) return;
  if (PQputCopyData(conn_, rows.constData(), static_cast<int>(rows.size())) != 1)
    fail(QString(), serverText(PQerrorMessage(conn_)));
}

void ServerSession::copyEnd() {
  // Cleared first: if ending fails and throws, the destructor does not end the COPY a second time.
  copying_ = false;
  if (PQputCopyEnd(conn_, nullptr) != 1) fail(QString(), serverText(PQerrorMessage(conn_)));
  QString why;
  bool ok = true;
  // The server reports the COPY's outcome only after the end, and its rejection of a row shows
  // here; results are read until none is left, so the connection is free again, and the last error
  // is kept.
  while (PGresult *r = PQgetResult(conn_)) {
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      ok = false;
      why = serverText(PQresultErrorMessage(r));
    }
    PQclear(r);
  }
  if (!ok) fail(QString(), why);
}

QString ServerSession::database() const { return QString::fromUtf8(PQdb(conn_)); }

bool ServerSession::holdsTables() {
  // Counts ordinary and partitioned tables, views, materialized views and foreign tables in
  // "public", the schema the constructor fixed.
  return query(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'v', 'm', 'f')"))
             .text(0, 0)
             .toLongLong() > 0;
}

void ServerSession::requireUtf8() {
  const QString encoding = query(QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database "
                                                "WHERE datname = current_database()"))
                               .text(0, 0);
  if (encoding == QLatin1String("UTF8")) return;
  throw DAL::DbError(0, QStringLiteral("Il database \"%1\" sul server usa la codifica %2: lo studio vuole un "
                                       "database in UTF-8 (CREATE DATABASE ... ENCODING 'UTF8' TEMPLATE template0).")
                            .arg(database(), encoding));
}

}  // namespace Schema
