/*
 * Keeps FieldSet's three members in step: keys_ and items_ share positions, and index_ maps each
 * key to its position.
 */
#include "fieldset.h"

#include <stdexcept>

namespace DAL {

void FieldSet::Add(const QString &key, const QString &item) {
  if (index_.contains(key))
    throw std::invalid_argument(QStringLiteral("La chiave \"%1\" è già presente").arg(key).toStdString());
  // The size before appending is the new entry's position, so index_ matches keys_ and items_.
  index_.insert(key, static_cast<int>(keys_.size()));
  keys_ << key;
  items_ << item;
}

void FieldSet::setItem(const QString &key, const QString &item) {
  const auto it = index_.constFind(key);
  if (it == index_.constEnd())
    Add(key, item);
  else
    items_[*it] = item;
}

void FieldSet::Remove(const QString &key) {
  const int i = index_.value(key, -1);
  if (i < 0) return;
  keys_.removeAt(i);
  items_.removeAt(i);
  // Removing an entry shifts every later position down by one, so the index is rebuilt from keys_.
  index_.clear();
  for (int k = 0; k < keys_.size(); ++k) index_.insert(keys_[k], k);
}

void FieldSet::RemoveAll() {
  keys_.clear();
  items_.clear();
  index_.clear();
}

}  // namespace DAL
