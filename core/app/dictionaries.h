#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// The program's shared state for the run: configuration, current operator, reminders.
// Keys compare exactly (letter case included); an absent key reads as an empty value.
class Dictionary {
 public:
  QVariant Item(const QString &key) const { return values_.value(key); }
  QVariant operator[](const QString &key) const { return Item(key); }
  QString text(const QString &key) const { return values_.value(key).toString(); }
  void setItem(const QString &key, const QVariant &value) {
    if (!values_.contains(key)) order_ << key;
    values_.insert(key, value);
  }
  bool Exists(const QString &key) const { return values_.contains(key); }
  void Remove(const QString &key) {
    values_.remove(key);
    order_.removeOne(key);
  }
  void RemoveAll() {
    values_.clear();
    order_.clear();
  }
  int Count() const { return static_cast<int>(order_.size()); }
  QStringList Keys() const { return order_; }  // in order of insertion

 private:
  QHash<QString, QVariant> values_;
  QStringList order_;
};

Dictionary &Configurazione();
Dictionary &OperatoreCorrente();
Dictionary &Promemoria();

// The program's database version.
inline const QString VersioneDB = QStringLiteral("V 1.6");

// Shared values set by every configuration load.
QString &DirectoryArchivio();
double &PercentualeCassa();
double &PercentualeRa();
