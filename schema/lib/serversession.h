#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct pg_conn;
struct pg_result;

// A plain libpq session for the tools that make or fill an office on a server (the init tool and
// its tests): statements go to the server as written, and every failure is a DAL::DbError with
// the Italian reason. The program itself reaches a server office through DAL::Connection.
//   Schema::ServerSession pg(QStringLiteral("service=studio"));
//   pg.exec("BEGIN"); ...; pg.exec("COMMIT");
//   const Schema::PgResult r = pg.query("SELECT count(*) FROM clienti");  r.text(0, 0)
namespace Schema {

class PgResult {
 public:
  explicit PgResult(pg_result *r);
  int rows() const;
  int columns() const;
  bool isNull(int row, int column) const;
  QString text(int row, int column) const;
  QByteArray bytes(int row, int column) const;

 private:
  std::shared_ptr<pg_result> r_;
};

class ServerSession {
 public:
  // Connects; passwords come from libpq's own files. Throws DAL::DbError when the server cannot be
  // reached or refuses the login.
  explicit ServerSession(const QString &conninfo);
  ~ServerSession();
  ServerSession(const ServerSession &) = delete;
  ServerSession &operator=(const ServerSession &) = delete;

  void exec(const QString &sql);  // one or more statements; throws DAL::DbError
  PgResult query(const QString &sql);

  // COPY ... FROM STDIN: start it, hand over the rows in COPY's text form, end it. A row the
  // server refuses makes end() throw.
  void copyBegin(const QString &copySql);
  void copyData(const QByteArray &rows);
  void copyEnd();

  QString database() const;
  bool holdsTables();  // any table or view in the public schema
  // Throws DAL::DbError saying so when the database does not keep its texts in UTF-8: accented
  // letters of the office's texts would be changed or refused.
  void requireUtf8();

 private:
  [[noreturn]] void fail(const QString &sql, const QString &serverText) const;
  pg_conn *conn_ = nullptr;
  bool copying_ = false;
};

}  // namespace Schema
