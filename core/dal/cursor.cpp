#include "cursor.h"

#include <sqlite3.h>

#include <limits>
#include <utility>

#include "connection.h"

namespace DAL {

Cursor::~Cursor() { close(); }

int Cursor::fetch(int more) {
  if (!connection_ || more <= 0) return 0;
  return connection_->readCursor(*this, more);
}

void Cursor::finish() {
  while (connection_) fetch(std::numeric_limits<int>::max());
}

void Cursor::close() {
  // The statement first: its handle is free, and its snapshot gone, once the connection hears of it.
  sqlite3_finalize(statement_);
  statement_ = nullptr;
  if (connection_) std::exchange(connection_, nullptr)->closeCursor(*this);
  builder_.reset();  // the rows stay with rows_
}

}  // namespace DAL
