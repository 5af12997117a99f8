#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "dberror.h"
#include "recordset.h"

struct sqlite3;
struct sqlite3_stmt;

namespace DAL {

class Connection;

// The rows of one SELECT read from the engine as they are wanted, each row typed as a Recordset
// types it: a long list shows its first screen without waiting for the rest.
//
//   std::shared_ptr<DAL::Cursor> c = DAL::connection().openCursor(sql);  // throws DbError
//   c->fetch(256);                       // the first rows; more as the view scrolls
//   for (int r = 0; r < c->fetched(); ++r) use(c->row(r)[1]);
//   c->finish();                         // the rest, at the latest on the next event-loop turn
//
// An unfinished cursor keeps a read snapshot of the file open: no checkpoint passes it. So its
// holder finishes it soon. On the file a cursor opened outside a transaction reads on a handle of
// its own, and gives its rows as they were when it was opened whatever is written meanwhile; one
// opened inside a transaction (it sees the transaction's writes), or where no handle of its own
// can be had, reads on the connection, which finishes it before its next write, BEGIN or COMMIT.
// A new list finishes the oldest one read apart when the connection has no handle left for it.
// The connection finishes every open cursor before a schema change and when it closes.
// A failure while reading ends the cursor with the rows read so far and is kept in error().
// On a server the rows stream over a session of its own, a cursor there for each list: reads and
// writes sent meanwhile, and other lists, wait for no list to be read to its end. (Where the
// server gives no second session, the one stream is finished before anything else is sent.) A
// read inside a transaction is read whole at once there.
class Cursor {
 public:
  ~Cursor();
  Cursor(const Cursor &) = delete;
  Cursor &operator=(const Cursor &) = delete;

  int FieldCount() const { return rows_.FieldCount(); }
  QString FieldName(int i) const { return rows_.FieldName(i); }
  FieldKind Kind(int i) const { return rows_.Kind(i); }

  int fetched() const { return rows_.rawRowCount(); }  // rows read so far
  bool atEnd() const { return !connection_; }          // nothing more to read
  int fetch(int more);                                  // reads up to `more` rows; gives how many
  void finish();                                        // reads the rest
  // Row r of those read; valid until the next read.
  RowRef row(int r) const { return rows_.rawRow(r); }
  // The rows read so far as a result set of their own.
  const Recordset &rows() const { return rows_; }
  // What ended the reading early, if anything.
  const std::optional<DbError> &error() const { return error_; }
  // Called once the connection has finished the cursor on its own (before a write or a schema
  // change, or for a newer list when too many are being read at once), so that its
  // holder can show the rows read and any failure.
  void setOnFinished(std::function<void()> fn) { onFinished_ = std::move(fn); }

 private:
  friend class Connection;
  Cursor() = default;
  void close();  // ends the statement and leaves the connection's list

  Connection *connection_ = nullptr;  // while the statement is open
  sqlite3_stmt *statement_ = nullptr;  // on the file
  sqlite3 *reader_ = nullptr;          // on the file: the handle read apart on, if any
  int stream_ = 0;                     // on a server: the session's stream
  QString sql_;  // as the caller wrote it, for the error
  std::unique_ptr<RecordsetBuilder> builder_;
  QVector<FieldKind> kinds_;
  Recordset rows_;
  std::optional<DbError> error_;
  std::function<void()> onFinished_;
};

}  // namespace DAL
