#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The program's state for the run, in one object: the configuration, the current operator and
// the reminders, the values every configuration load sets, the record "Allega" shows and the
// frame's flags. Code reads it through the accessors below (Configurazione(), AllegaId() …);
// RunState::reset() puts all of it back as at start-up, which the login and every test use.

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

struct RunState {
  Dictionary configurazione;
  Dictionary operatoreCorrente;
  Dictionary promemoria;
  QString directoryArchivio;
  // Reads the archive folder setting the office holds now (nothing when it cannot be read), so
  // that a folder the supervisor changes reaches the desks already running; set by the
  // configuration load, with the setting it found.
  std::function<std::optional<QString>()> leggiImpostazioneArchivio;
  QString impostazioneArchivio;  // the setting directoryArchivio was made from
  double percentualeCassa = 0;
  double percentualeRa = 0;
  qint32 allegaId = 0;            // the record whose attachments "Allega" shows
  qint32 allegaTipo = 0;          // its kind: 0 activity, 1 case, 2 message
  bool errOnSave = false;         // the save just made refused its record
  bool cronometroAttivo = false;  // one of the operator's stopwatches runs
  bool forzaAccesso = false;      // a forced password change follows the login
  QDateTime lastKeyPress;         // the user's last key, anywhere in the program (Ui::watchKeyboard)

  static RunState &instance();
  // Everything back to its start-up value. The object stays where it is: references taken
  // to its members remain valid.
  static void reset();
};

inline Dictionary &Configurazione() { return RunState::instance().configurazione; }
inline Dictionary &OperatoreCorrente() { return RunState::instance().operatoreCorrente; }
inline Dictionary &Promemoria() { return RunState::instance().promemoria; }
inline QString &DirectoryArchivio() { return RunState::instance().directoryArchivio; }
inline double &PercentualeCassa() { return RunState::instance().percentualeCassa; }
inline double &PercentualeRa() { return RunState::instance().percentualeRa; }
inline qint32 &AllegaId() { return RunState::instance().allegaId; }
inline qint32 &AllegaTipo() { return RunState::instance().allegaTipo; }

// The program's database version.
inline const QString VersioneDB = QStringLiteral("V 1.6");
