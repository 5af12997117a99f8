/*
 * Loads the enabled values of one named LOOKUP_ITEM list into an editable combo and keeps their
 * recordset, which SetValue filters to rebuild the entries with a given value first. setElenco
 * must run before SetValue, which throws otherwise. While rebuilding_ is set, the combo's own text
 * signals are muted, and afterwards a single onChange is emitted only if the shown text differs
 * from before.
 */
#include "lookup.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <stdexcept>

#include "controls/looks.h"
#include "dal/dal.h"
#include "dal/literals.h"

namespace {
const QString kAltro = QStringLiteral("Altro...");
}

Lookup::Lookup(QWidget *parent) : QWidget(parent) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  combo_ = new LockableComboBox(this);
  combo_->setObjectName(QStringLiteral("Combo"));
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);  // a typed text is a value, never a new entry
  combo_->completer()->setCompletionMode(QCompleter::InlineCompletion);
  combo_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  layout->addWidget(combo_);
  setFocusProxy(combo_);
  setSizePolicy(combo_->sizePolicy());
  connect(combo_, &QComboBox::currentTextChanged, this, [this] {
    if (!rebuilding_) emit onChange();
  });
}

void Lookup::setElenco(const QString &name) {
  // The bare li.STATO condition below keeps only rows whose STATO is true, ordered by ORDINAMENTO.
  elenco_ = name;
  // The name is a fixed text of the windows; the engine compares it without regard to case.
  items_ = DAL::OpenRecordset(QStringLiteral("SELECT * FROM LOOKUP_ITEM LI ") +
                              QStringLiteral("INNER JOIN LOOKUP L ON LI.LOOKUP_ID=L.LOOKUP_ID ") +
                              QStringLiteral("WHERE L.NOME_ELENCO='") + name +
                              QStringLiteral("' AND li.STATO ") + QStringLiteral("ORDER BY ORDINAMENTO "));
  loaded_ = true;
  const int valore = items_.FieldIndex(QStringLiteral("VALORE"));
  QStringList entries;
  for (int r = 0; r < items_.rawRowCount(); ++r)
    entries << DAL::NullToStr(items_.rawRow(r)[valore], DAL::vbString);
  // "Altro..." comes after the values, so it is never the first entry while the list has values.
  if (canAdd_) entries << kAltro;
  const QString before = combo_->currentText();
  rebuilding_ = true;
  // Only a combo that was empty gets index 0. When rows were loaded, the edit text is then set to
  // the first loaded value, even if older entries stay ahead of it.
  const bool wasEmpty = combo_->count() == 0;
  combo_->addItems(entries);
  if (!entries.isEmpty() && wasEmpty) combo_->setCurrentIndex(0);
  if (!entries.isEmpty() && items_.rawRowCount() > 0) combo_->setEditText(entries.first());
  rebuilding_ = false;
  if (combo_->currentText() != before) emit onChange();
}

void Lookup::SetValue(const QString &value) {
  if (!loaded_) throw std::logic_error("Lookup::SetValue: nessun elenco caricato");
  const QString literal = DAL::SqlString(value);
  const int valore = items_.FieldIndex(QStringLiteral("VALORE"));
  QStringList entries;
  // Two passes: first the rows equal to the value, then the rest. For example, value Chiuso over
  // Aperto, Chiuso, Sospeso gives Chiuso, Aperto, Sospeso, and a value not in the list leaves the
  // stored order.
  items_.setFilter(QStringLiteral("Valore=") + literal);
  for (items_.MoveFirst(); !items_.Eof(); items_.MoveNext())
    entries.prepend(DAL::NullToStr(items_.Fields(valore), DAL::vbString));
  items_.setFilter(QStringLiteral("Valore<>") + literal);
  for (items_.MoveFirst(); !items_.Eof(); items_.MoveNext())
    entries << DAL::NullToStr(items_.Fields(valore), DAL::vbString);
  setEntries(entries);
  // A list without enabled values (a new office's commercial types) offers nothing: the
  // control stays empty and its value is the empty text, written as NULL.
  if (entries.isEmpty()) combo_->setEditText(QString());
}

void Lookup::setEntries(const QStringList &entries) {
  const QString before = combo_->currentText();
  rebuilding_ = true;
  combo_->clear();
  combo_->addItems(entries);
  if (!entries.isEmpty()) combo_->setCurrentIndex(0);
  rebuilding_ = false;
  if (combo_->currentText() != before) emit onChange();
}

QString Lookup::GetValue() const {
  // In editable mode a combo with no entries reads as empty, whatever text was typed into it.
  if (modo_ == 1 && combo_->count() == 0) return QString();
  return combo_->currentText();
}

QVariant Lookup::boundValue() const {
  const QString value = GetValue();
  // The empty text becomes a null QVariant, so the column is written as NULL.
  return value.isEmpty() ? QVariant() : QVariant(value);
}

void Lookup::setBoundValue(const QVariant &value) {
  SetValue(value.isNull() ? QString() : DAL::NullToStr(value, DAL::vbString));
}

void Lookup::setEditMode(int mode) {
  setModo(mode);
  // Clearing the value after the mode change leaves the entries in their stored order, with the
  // first one shown.
  SetValue(QString());
}

void Lookup::setModo(int mode) {
  modo_ = mode;
  // Any mode but 1 locks typing and the popup as well, not only the colour.
  combo_->setLocked(mode != 1);
  Looks::setEditableLook(combo_, mode == 1);
}
