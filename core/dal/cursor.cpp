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
  if (connection_) std::exchange(connection_, nullptr)->closeCursor(*this);
  sqlite3_finalize(statement_);
  statement_ = nullptr;
  builder_.reset();  // the rows stay with rows_
}

}  // namespace DAL
