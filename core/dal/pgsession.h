#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "dberror.h"
#include "entryorder.h"
#include "recordset.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace DAL {

// One session with an office on a PostgreSQL server: statements in the server's own text, results
// read into the same typed result sets as the file's, failures described in the office's words.
class PgSession {
 public:
  // Throws DbError with the reason (server unreachable, login refused, no such database, no
  // office in it when mustHoldOffice).
  PgSession(const QString &conninfo, bool mustHoldOffice);
  ~PgSession();
  PgSession(const PgSession &) = delete;
  PgSession &operator=(const PgSession &) = delete;

  // `written` is the statement as the program wrote it: results name their columns as it does.
  Recordset query(const QString &sql, const QString &written = {});  // throws DbError

  // A read whose rows come from the server as they are asked for. The streams go over a second
  // session, opened at the first stream, so that this one stays free for the reads and writes
  // sent meanwhile; there each is a cursor of its own, several open at once, and none waits for
  // another to be read to its end. Where no second session can be had, the one stream goes over
  // this session, and whatever is sent before its end first has `onInterrupt` read the rest (the
  // cursor that holds it), or drops it.
  bool canStream(const QString &sql) const;  // a read outside a transaction
  // Sends the read and waits for its first rows: the columns, named and typed; `stream` names
  // it to the calls below. Throws DbError when the read fails before giving a row.
  std::unique_ptr<RecordsetBuilder> startStream(const QString &sql, const QString &written, int &stream);
  // Adds up to `more` rows to `out`; a failure ends the stream, the rows before it kept.
  int readStream(int stream, int more, RecordsetBuilder &out, std::optional<DbError> &err);
  bool streaming(int stream) const;
  void dropStream(int stream);  // the rest unread
  // The streams go over a session of their own: nothing sent here waits for them.
  bool streamsApart() const { return streams_ != nullptr; }
  void setOnInterrupt(std::function<void()> fn) { onInterrupt_ = std::move(fn); }
  std::optional<DbError> exec(const QString &sql);                    // one statement
  std::optional<DbError> execScript(const QString &script);          // several, ";"-separated

  // A statement with $1… marks, made ready once on the server.
  std::optional<DbError> prepare(const QString &name, const QString &sql);
  // later: inside a transaction the command is queued and its outcome read with the next ones
  // (a failure then comes back from a later call, at the latest from settle() or commit()).
  std::optional<DbError> execPrepared(const QString &name, const QVariantList &values, const QString &shown,
                                      bool later = false);
  // Waits for the queued commands: the first failure among them, once.
  std::optional<DbError> settle();
  void deallocate(const QString &name);
  int parameterCount(const QString &name);

  // Statements (as the program writes them) whose IIf gives two types: read with text branches
  // from the start once seen, not failed first every time.
  QSet<QString> &mixedBranches() { return mixedBranches_; }
  // The tables' automatic keys as the connection last read them (entryorder.h); reset when the
  // tables may have changed.
  std::optional<EntryKeys> &entryKeys() { return entryKeys_; }

  // Announcements of a table's writes read so far on this session, taken from what has arrived
  // without asking the server; the first call for a table asks the server, once, to announce it.
  // Nothing when the session cannot tell: busy (a stream, queued commands, a transaction), the
  // connection lost, or a table whose writes the office does not announce.
  std::optional<quint64> announcedChanges(const QString &table);
  // Unique among every session of the run, and new after a reconnect: counts of two sessions
  // say nothing of each other.
  quint64 session() const { return session_; }

  qint64 lastInsertId();
  qint64 changes() const { return changes_; }
  void begin();
  // A COMMIT whose answer is lost with the connection: returns when the server did commit, and
  // throws DbError saying whether nothing was stored or whether that cannot be known. So is a
  // write sent by exec() outside a transaction: it runs in a transaction of its own.
  void commit();
  void rollback();
  // Also while a transaction lost with its connection has not been ended by commit or rollback:
  // until then every statement fails, none is sent on a new connection.
  bool inTransaction() const;

  // Tests only: called just before the session sends a statement it was given (its own
  // housekeeping left out), with the server process that serves it and the connection's socket,
  // so that a test can cut the connection there or note what was sent.
  struct Sending {
    int backendPid;
    int socket;
    const QByteArray &statement;
  };
  static void setBeforeSending(std::function<void(const Sending &)> hook);

  // How long a desk waits on the server on its own account. The defaults are the program's;
  // tests shorten them.
  struct Limits {
    // A COMMIT whose answer was lost is asked after for as long as a desk would wait for the
    // server to come back (a restart, a network drop).
    int lostCommitWaitMs = 45000;
    // A transaction left idle by its desk (a machine gone from the network with the writers'
    // lock held) is ended by the server after this long: less than another desk waits for the
    // lock, so that desk's save goes through. The program never waits for the user inside a
    // transaction, so only a desk that is gone reaches it.
    int idleInTransactionMs = 25000;
  };
  static void setLimits(const Limits &limits);
  static Limits limits();

 private:
  struct Column {
    FieldKind kind = FieldKind::Unknown;
    QString spelling;  // as the office's schema writes the column's name
  };
  PGresult *run(const QString &sql, std::optional<DbError> &err);
  // A read outside a transaction: made ready on the server the second time its text comes.
  PGresult *runRepeated(const QString &sql, std::optional<DbError> &err);
  void forgetRepeated();
  DbError failure(PGresult *res, const QString &sql) const;
  void setUp();
  bool reconnectIfLost();
  std::optional<DbError> ready(const QString &sql);
  void sending(const QByteArray &statement);
  void sending(const QString &statement);  // made into bytes only for a hook
  // Returns the transaction's number on the server when the server did commit.
  QByteArray settleLostCommit(const QString &engine);
  std::optional<DbError> execSaved(const QString &sql);
  void readBackSaved(const QString &sql, const QByteArray &number);
  static DbError notSaved(const QString &engine);
  void saveMarkTable();
  QByteArray saveMark() const;
  struct Channel {
    bool announced = false;  // listened to, and the table has its announcing trigger
    quint64 changes = 0;
  };
  Channel listen(const QByteArray &channel);
  bool quiet() const;
  const Column *tableColumn(unsigned tableOid, int attnum);
  void loadColumns(unsigned onlyTable);
  void drain();
  void finishStream();
  QByteArray preparedFor(const QString &sql);
  bool columnsKnown(PGresult *res) const;
  std::unique_ptr<RecordsetBuilder> builderFor(PGresult *res, const QString &sql, const QString &written,
                                               bool repeated, QVector<unsigned> &types, QVector<FieldKind> &kinds);

  // Commands sent without waiting: their texts (for the failure's message) and the first failure
  // read back, kept until someone is told.
  QStringList queued_;
  std::optional<DbError> queuedFailure_;

  PGconn *conn_ = nullptr;
  // A transaction begun by begin() and not yet ended by commit() or rollback().
  bool transaction_ = false;
  // Every writing transaction leaves a mark of its own in a table of the session's, written with
  // its COMMIT and kept only if it committed: a COMMIT whose answer is lost is settled by looking
  // for it (a transaction's number would not do: one never logged before a crash is given again).
  // The mark of the COMMIT being sent, the one before it (deleted by the next writing
  // transaction) and whether the session leaves marks: the office has the table and the login
  // may write it.
  QByteArray mark_, previousMark_;
  bool marks_ = false;
  // The server process serving the session, and when it started: the one a lost COMMIT went to,
  // which must be gone before its outcome is read.
  int backendPid_ = 0;
  QByteArray backendStart_;
  qint64 changes_ = 0;
  std::optional<qint64> settledKey_;  // the key of a row whose lost save the server holds
  quint64 session_ = 0;
  QHash<QByteArray, Channel> channels_;  // by the server's (lower case) table name
  QHash<quint64, Column> columns_;  // (table oid << 16 | attnum)
  QHash<unsigned, bool> knownTables_;
  QSet<QString> mixedBranches_;
  std::optional<EntryKeys> entryKeys_;

  // Reads the program repeats (the alert checks every few seconds, a window's lists), by their
  // server text: the server parses and plans each once, and the names of their columns are
  // spelled once.
  struct Repeated {
    QByteArray name;  // the statement made ready on the server; empty when the server refused it
    QString written;  // as the program wrote it, and the spellings read from that
    QHash<QString, QString> spelled;
  };
  QHash<QString, Repeated> repeated_;
  QSet<QString> seenOnce_;
  int repeatedCount_ = 0;

  struct {
    bool active = false;
    PGresult *pending = nullptr;  // the first row, read to learn the columns
    QString sql;                  // for a failure's message
    QVector<unsigned> types;
    QVector<FieldKind> kinds;
  } stream_;
  void dropStream();
  // A list on the session kept for lists (openListing): its cursor and the batches read of it.
  struct Listing {
    QByteArray name;  // the cursor's
    QString sql;      // for a failure's message
    QByteArray text;  // the statement as sent
    QVector<unsigned> types;
    QVector<FieldKind> kinds;
    std::deque<PGresult *> rows;  // batches read, the first from `row` on still to be given
    int row = 0;
    qint64 delivered = 0;
    bool more = true;  // the cursor may hold rows beyond those read
    bool closed = false;  // the cursor went with a failed first batch
    std::optional<DbError> failure;  // after the rows read
  };
  std::map<int, Listing> listings_;
  int listingCount_ = 0;
  std::unique_ptr<RecordsetBuilder> openListing(const QString &sql, const QString &written, int &stream);
  int readListing(int stream, int more, RecordsetBuilder &out, std::optional<DbError> &err);
  void closeListing(int stream);
  void fetchListing(Listing &l, int rows);
  void readAgainToTheFailure(Listing &l, const DbError &err);
  PGresult *guarded(const QByteArray &statement, const QString &sql, std::optional<DbError> &err);
  std::function<void()> onInterrupt_;
  bool interrupting_ = false;
  // The session the streams go over; none yet, or none to be had (then this one).
  PgSession *streams();
  QString conninfo_;
  std::unique_ptr<PgSession> streams_;
  bool forStreams_ = false;  // this is such a session itself
  bool streamsRefused_ = false;
};

// The table of the marks the desks' saves leave (PgSession::mark_): made with the office by the
// init tool, and by the first desk that opens an office made before it. It may run again.
QString saveMarksTableSql();

// The reason a connection string must not be used (a password written in it, or text libpq
// cannot read), or an empty text.
QString refusedConnectionString(const QString &conninfo);

// The server's reading of a statement whose IIf gives values of two types (dialect.cpp): both
// branches as text.
QString translateJetTextBranches(const QString &sql);

// The text of a prepared command with its "?" marks numbered $1, $2, … as the server wants them
// (marks inside quoted text left alone).
QString numberedParameters(const QString &sql, int *count = nullptr);

}  // namespace DAL
