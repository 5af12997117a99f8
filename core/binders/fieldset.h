#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace DAL {

// An ordered dictionary from column names (or column expressions) to SQL literals: what
// FormToDictionary collects and BuildSQL writes. Keys compare exactly, letter case included;
// entries keep the position where they were first added, which is the column order of the
// statements written from the set.
class FieldSet {
 public:
  // Adds a new entry; a key already present is an error (std::invalid_argument).
  void Add(const QString &key, const QString &item = QString());
  // Sets an entry's item, adding the entry at the end when the key is new.
  void setItem(const QString &key, const QString &item);
  QString Item(const QString &key) const { return items_.value(index_.value(key, -1)); }
  QString operator[](const QString &key) const { return Item(key); }
  bool Exists(const QString &key) const { return index_.contains(key); }
  void Remove(const QString &key);
  void RemoveAll();
  int Count() const { return static_cast<int>(keys_.size()); }
  bool isEmpty() const { return keys_.isEmpty(); }
  const QStringList &Keys() const { return keys_; }
  const QStringList &Items() const { return items_; }  // in the order of Keys()

  bool operator==(const FieldSet &other) const { return keys_ == other.keys_ && items_ == other.items_; }

 private:
  QStringList keys_;
  QStringList items_;
  QHash<QString, int> index_;
};

}  // namespace DAL
