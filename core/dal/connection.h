#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

#include "cursor.h"
#include "dberror.h"
#include "dialect.h"
#include "fileguard.h"
#include "recordset.h"

struct sqlite3;
struct sqlite3_stmt;

namespace DAL {

class Prepared;

// An office on a PostgreSQL server: a libpq connection string ("service=studio" or
// "host=… dbname=…"). Passwords come from libpq's own files (.pgpass, pg_service.conf), never
// from here.
struct ServerOffice {
  QString conninfo;
  bool mustHoldOffice = true;  // false: an empty database the office is being made in
};

class PgSession;

// A point in what the server has announced of a table's writes (Connection::changeMark).
struct ChangeMark {
  quint64 session = 0;  // new for every session, and after every reconnect
  quint64 changes = 0;  // announcements read on that session
  friend bool operator==(const ChangeMark &, const ChangeMark &) = default;
};

// One open database file with the program's SQL dialect and storage rules in force.
// Statements given to query()/exec() are in the program's dialect and are translated;
// the *Native variants take SQLite text unchanged (schema creation, tooling, benchmarks).
class Connection {
 public:
  // Opens an existing file (create=false) or creates it. Throws DbError on failure.
  explicit Connection(const QString &path, bool create = false);
  // Connects to an office on a server. Throws DbError with the Italian reason when the server
  // cannot be reached, refuses the login or holds no office.
  explicit Connection(const ServerOffice &server);
  ~Connection();
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  Recordset query(const QString &sql);  // throws DbError
  std::optional<DbError> exec(const QString &sql);
  Recordset queryNative(const QString &sql);  // throws DbError
  // A query of the program's dialect whose rows are read as they are wanted (see Cursor); a
  // statement that writes runs at once as query() runs it. Throws DbError.
  std::shared_ptr<Cursor> openCursor(const QString &sql);
  // Reads every open cursor to its end, so that no statement holds a read snapshot of the file.
  // Writes need not call it: a list read apart from this connection holds nothing of theirs.
  void finishCursors() {
    if (!cursors_.empty()) finishOpenCursors(true);
  }
  bool readingCursors() const { return !cursors_.empty(); }  // some cursor has rows still unread
  std::optional<DbError> execNative(const QString &sql);
  // Runs a script of several native statements (schema files); throws DbError.
  void execScript(const QString &script);
  // A command of the program's dialect made ready once, to be run for many sets of values: the
  // bulk writes of the generators. Throws DbError when it cannot be prepared.
  // Outcome::Later: inside a transaction on a server, each run is sent without waiting for the
  // server's answer; a failure comes back from a later exec, from finish() or from commit(),
  // which then rolls back. On the file every run is answered at once either way.
  enum class Outcome { AtOnce, Later };
  std::unique_ptr<Prepared> prepare(const QString &sql, Outcome outcome = Outcome::AtOnce);

  // What the server has announced of the statements that wrote a table, from any desk: two equal
  // marks taken at two moments mean none was committed in between (an announcement reaches the
  // desk moments after the writer's commit). Read without asking the server; the first call for
  // a table on a session asks it, once, to announce the table. Nothing ("may have changed") on
  // the file, for a table that announces nothing, and while the session cannot tell: a stream
  // being read, commands queued, a transaction open, the connection lost.
  std::optional<ChangeMark> changeMark(const QString &table);

  Engine engine() const { return pg_ ? Engine::Postgres : Engine::SQLite; }
  qint64 lastInsertId() const;
  qint64 changes() const;  // rows the last statement changed, triggers' writes left out
  QString path() const { return path_; }  // the file, or the server's connection string
  sqlite3 *handle() const { return db_; }
  // Every statement the engine runs for this connection, on its own handle and on those its lists
  // read on, goes to `callback` as sqlite3_trace_v2 gives it (a null callback stops it). File only.
  using Trace = int (*)(unsigned, void *, void *, void *);
  void traceStatements(unsigned mask, Trace callback, void *context);

  void begin();
  void commit();
  void rollback();
  bool inTransaction() const;

  // Re-creates the per-connection triggers that keep stored values in their canonical
  // form; made before the first statement that writes, after statements that change the
  // schema, and again before a write when another connection has changed it.
  void installStorageRules();

  // Waits until the log's moves into the file this desk has asked for are done (they run on a
  // thread of their own); for tests and benchmarks, the program never needs to.
  void waitForLogMoves();

 private:
  // A file replaced (a backup restored) or moved away while open: whatever is written would go
  // into a file no longer the office's. Its place is checked before every write; the commit of a
  // transaction begun here checks the file's contents against the log as well (LogGuard).
  std::optional<DbError> refuseIfMoved(const QString &sql);
  // The same before a write statement; inside a transaction begun here the commit checks for
  // all its statements, so a run of thousands of rows does not ask the file system each time.
  std::optional<DbError> refuseWriteIfMoved(const QString &sql);
  bool filePlaced();  // the file still at its path, and the log beside it the one this desk reads
  DbError movedFile(const QString &sql);  // the refusal, from now until the program restarts
  DbError readFailure(sqlite3 *db, const QString &sql);
  DbError judgeReadFailure(const DbError &failure);
  // The guard's verdict inside a transaction, on the state it reads; certain under BEGIN IMMEDIATE.
  LogGuard::Verdict judgeLocked();
  void closeHandle();
  void checkLogAtOpening();
  void moveLogInAtClosing();
  // Has the log moved in: on the side, or whole once it is `frames` long or more (the ceiling).
  void askMove(int frames);
  LogMover &mover();  // made at the first move asked
  // A write's failure as the engine tells it; one for a full disk asks for the log to be moved in.
  DbError writeFailure(sqlite3 *db, const QString &sql);
  void openFile(bool create);
  qint32 viewedStamp();
  static int onCommit(void *self, sqlite3 *db, const char *name, int frames);
  struct OwnWrite;
  void holdLog();
  friend class Prepared;
  friend class Cursor;
  int readCursor(Cursor &cursor, int more);
  // `all`: the lists read apart too; otherwise those on this connection's own handle, whose
  // unfinished statements would hold the snapshot a write needs to be the latest.
  void finishOpenCursors(bool all);
  void finishOwnCursors();
  // A handle of the file's, for reading only and with no statement open, for a list read apart;
  // null when the list reads on this connection.
  sqlite3 *freeReader();
  void closeReaders();
  void closeCursor(Cursor &cursor);
  Recordset queryServer(const QString &sql);
  std::unique_ptr<RecordsetBuilder> streamServer(const QString &sql, int &stream);

  int readSchemaVersion();    // -1 when it cannot be read
  void followSchema();        // notes a schema changed by another connection
  void ensureStorageRules();  // throws DbError
  std::optional<DbError> dropStorageRules();

  sqlite3 *db_ = nullptr;
  std::unique_ptr<PgSession> pg_;  // an office on a server instead of the file
  int preparedCount_ = 0;
  QString path_;
  struct {
    sqlite3_stmt *statement = nullptr;  // PRAGMA schema_version, kept prepared
    int seen = -1;                      // the version the triggers were made for
  } schemaVersion_;
  sqlite3_stmt *stampStatement_ = nullptr;  // PRAGMA user_version, kept prepared
  // Reads need no triggers: they are made on the first write, which keeps opening fast.
  bool rulesCurrent_ = false;
  bool checkedAtCommit_ = false;  // a transaction begun by begin(), its commit still to come
  bool stamping_ = false;  // open: writes outside a transaction get one of their own
  HeaderStamps pending_;  // what the running transaction writes into the header
  bool startsLog_ = false;  // the running transaction is the log's first commit
  // Drawn from the system's source once per connection, not once per save: the desks' are apart.
  QRandomGenerator stamps_{QRandomGenerator::system()->generate()};
  bool moved_ = false;     // once found replaced, the file stays refused until the program restarts
  std::unique_ptr<DeskLock> desk_;
  std::unique_ptr<WriterTurns> turns_;  // saves wait for the writers' lock in turn
  LogGuard guard_;
  std::unique_ptr<LogMover> mover_;
  // The log as it was at opening, held open so that its inode cannot be another file's meanwhile.
  int logFile_ = -1;
  LogPlace logPlace_;
  std::vector<Cursor *> cursors_;     // open cursors, their statements still pending, oldest first
  // On the file a list opened outside a transaction reads on a handle of its own: its snapshot
  // then holds back neither this desk's writes nor the other desks'.
  std::vector<sqlite3 *> readers_;
  struct {
    unsigned mask = 0;
    Trace callback = nullptr;
    void *context = nullptr;
  } trace_;
};

// A prepared command: each exec binds the values, in order, to its "?" marks (a QDate, QTime or
// QDateTime as its storage form, a bool as -1/0, a null QVariant as NULL) and runs it. Belongs to
// the connection that made it and must not outlive it.
class Prepared {
 public:
  ~Prepared();
  Prepared(const Prepared &) = delete;
  Prepared &operator=(const Prepared &) = delete;
  std::optional<DbError> exec(const QVariantList &values);
  // Waits for the runs still unanswered: the first failure among them (once), or none.
  std::optional<DbError> finish();
  QString statement() const { return sql_; }

 private:
  friend class Connection;
  Prepared(Connection &db, sqlite3_stmt *st, QString sql) : db_(db), st_(st), sql_(std::move(sql)) {}
  Connection &db_;
  sqlite3_stmt *st_;
  QString serverName_;  // on a server: the statement's name there
  int parameters_ = 0;
  bool later_ = false;
  QString sql_;  // as the caller wrote it
};

}  // namespace DAL
