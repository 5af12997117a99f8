#include "dal.h"

#include <QDir>
#include <memory>

namespace DAL {
namespace {
std::unique_ptr<Connection> &conn() {
  static std::unique_ptr<Connection> c;
  return c;
}
ErrorReporter &reporter() {
  static ErrorReporter r;
  return r;
}
QString &configuredPath() {
  static QString p;
  return p;
}
}  // namespace

void setDatabasePath(const QString &path) { configuredPath() = path; }

QString databasePath() {
  return configuredPath().isEmpty() ? QDir::current().filePath(QString::fromLatin1(kDatabaseFile))
                                    : configuredPath();
}

void ApriConnessione() {
  conn().reset();
  conn() = std::make_unique<Connection>(databasePath());
}

Connection &connection() {
  if (!conn()) ApriConnessione();
  return *conn();
}

bool isOpen() { return conn() != nullptr; }

void ChiudiConnessione() { conn().reset(); }

Recordset OpenRecordset(const QString &sql) { return connection().query(sql); }

std::optional<DbError> ExecuteSQLSilent(const QString &sql) {
  try {
    return connection().exec(sql);
  } catch (const DbError &e) {  // the connection could not be opened
    return e;
  }
}

std::optional<DbError> ExecuteSQL(const QString &sql) {
  auto err = ExecuteSQLSilent(sql);
  if (err && reporter()) {
    DbError shown = *err;
    shown.statement = sql;  // the statement as the caller wrote it
    reporter()(shown);
  }
  return err;
}

std::optional<DbError> ExecutePrepared(Prepared &command, const QVariantList &values) {
  auto err = command.exec(values);
  if (err && reporter()) reporter()(*err);
  return err;
}

void setErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

qint32 GetMaxId(const QString &table) {
  Recordset rs = OpenRecordset(QStringLiteral("SELECT MAX(") + table + QStringLiteral("_ID) FROM ") + table);
  if (rs.Eof()) return 0;
  return rs.Fields(0).toInt();
}

qint64 LastInsertId() { return connection().lastInsertId(); }

Transaction::Transaction() {
  Connection &c = connection();
  if (!c.inTransaction()) {
    c.begin();
    owner_ = true;
  }
}

Transaction::~Transaction() {
  if (owner_ && !done_) connection().rollback();
}

void Transaction::commit() {
  if (owner_ && !done_) connection().commit();
  done_ = true;
}

}  // namespace DAL
