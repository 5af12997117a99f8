#pragma once

#include <QHash>
#include <QString>

// The order the file gives a read without an ORDER BY of its own is the order of entry; on a server
// only an ORDER BY gives an order. A server's tables that have an automatic key (lower-case name ->
// key column) say it: a connection to a server sets them for its translations on this thread, and
// the translation then reads such statements in the key of their first table.
//   const EntryOrder order(&keys);
//   translateJet("SELECT * FROM CATEGORIE", JoinOrder::LeftToRight, Engine::Postgres);
//     -> "SELECT * FROM CATEGORIE ORDER BY CATEGORIE.categorie_id"
namespace DAL {

struct EntryKeys {
  QHash<QString, QString> keys;
  QString fingerprint;  // tells one list from another
};

class EntryOrder {
 public:
  explicit EntryOrder(const EntryKeys *keys);  // null: no order added
  ~EntryOrder();
  EntryOrder(const EntryOrder &) = delete;
  EntryOrder &operator=(const EntryOrder &) = delete;

 private:
  const EntryKeys *saved_;
};

}  // namespace DAL
