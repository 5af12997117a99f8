#include "binders.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "binders/boundcontrol.h"
#include "binders/typedinput.h"
#include "controls/clist.h"
#include "controls/looks.h"
#include "dal/dal.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace DAL {

namespace {

const char *const kEditModeProperty = "formEditMode";
const char *const kUnchangedProperty = "formUnchangedValues";
const char *const kLoadedRowProperty = "formLoadedRow";
const char *const kRecordQueryProperty = "formRecordQuery";
const char *const kRecordModeProperty = "formRecordMode";
constexpr int kValuesOnly = -1;  // the mode of a reading of ReadRecord: the window's own

bool namedContainer(const QWidget *w) {
  const QString n = w->objectName();
  return n == QLatin1String("Dettaglio") || n.startsWith(QLatin1String("TAB"), Qt::CaseInsensitive);
}

bool isDataContainer(const QWidget *parent, const QWidget *window) {
  if (parent == window || namedContainer(parent)) return true;
  // A page of a tab widget sits in the widget's inner stack: the tab widget's name counts too.
  if (auto *stack = qobject_cast<const QStackedWidget *>(parent->parentWidget()))
    if (auto *tabs = qobject_cast<const QTabWidget *>(stack->parentWidget())) return namedContainer(tabs);
  return false;
}

void collect(QWidget *container, QWidget *window, QList<QWidget *> &out) {
  for (QObject *o : container->children()) {
    auto *w = qobject_cast<QWidget *>(o);
    if (!w || w->isWindow()) continue;
    if (dataKindOf(w) != DataKind::None) {
      if (isDataContainer(container, window)) out << w;
      continue;  // a data control's own parts are no data controls
    }
    if (qobject_cast<CList *>(w) || qobject_cast<QAbstractItemView *>(w)) continue;
    collect(w, window, out);
  }
}

void setTextOf(QWidget *w, const QString &text) {
  if (auto *e = qobject_cast<QLineEdit *>(w)) {
    e->setText(text);
    e->setCursorPosition(0);
  } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
    p->setPlainText(text);
  } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
    t->setPlainText(text);
  }
}

void setReadOnly(QWidget *w, bool readOnly) {
  if (auto *e = qobject_cast<QLineEdit *>(w)) {
    e->setReadOnly(readOnly);
    e->setFrame(true);
  } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
    p->setReadOnly(readOnly);
  } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
    t->setReadOnly(readOnly);
  }
}

// A column value read as a whole number, as an item datum is compared with it.
std::optional<qint64> wholeNumber(const QVariant &v) {
  switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short: return v.toLongLong();
    case QMetaType::Double: return static_cast<qint64>(std::nearbyint(v.toDouble()));
    case QMetaType::QString: {
      qint32 n;
      if (parseKey(v.toString(), n)) return n;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

void comboFromValue(QComboBox *combo, const QVariant &v) {
  if (v.isNull() || !v.isValid()) {
    combo->setCurrentIndex(-1);
    return;
  }
  const QString text = NullToStr(v, vbString);
  if (NormalizzaNome(tagOf(combo)) == QLatin1String("STRING")) {
    const QString wanted = NormalizzaNome(text);
    for (int i = 0; i < combo->count(); ++i)
      if (NormalizzaNome(combo->itemText(i)) == wanted) return combo->setCurrentIndex(i);
    return;
  }
  // Item data are 32-bit numbers (usually keys): compared as such, whatever their size. A value
  // that is no number (a text column) is compared with the data's text.
  if (const auto n = wholeNumber(v)) {
    for (int i = 0; i < combo->count(); ++i) {
      bool ok = false;
      const qint64 datum = combo->itemData(i).toLongLong(&ok);
      if (ok && datum == *n) return combo->setCurrentIndex(i);
    }
    return;
  }
  for (int i = 0; i < combo->count(); ++i)
    if (QString::compare(combo->itemData(i).toString(), text, Qt::CaseInsensitive) == 0)
      return combo->setCurrentIndex(i);
}

void controlFromValue(QWidget *w, DataKind kind, const QVariant &v) {
  switch (kind) {
    case DataKind::TextBox: setTextOf(w, NullToStr(v, vbString)); break;
    case DataKind::ComboBox: comboFromValue(static_cast<QComboBox *>(w), v); break;
    case DataKind::CheckBox:
      // Yes/no columns are never null; a null shows as not ticked.
      static_cast<QCheckBox *>(w)->setChecked(!v.isNull() && v.toBool());
      break;
    case DataKind::Bound: dynamic_cast<BoundControl *>(w)->setBoundValue(v); break;
    default: break;
  }
}

QString literalOf(QWidget *w, DataKind kind) {
  switch (kind) {
    case DataKind::TextBox: {
      const QString literal = SqlValueTextBox(w);
      if (literal.isEmpty())
        qWarning("Il campo %s ha un tag sconosciuto: \"%s\"", qPrintable(w->objectName()),
                 qPrintable(tagOf(w)));
      return literal;
    }
    case DataKind::ComboBox: {
      auto *combo = static_cast<QComboBox *>(w);
      // An empty list offers nothing to choose: the field stays empty.
      if (combo->count() == 0) return QStringLiteral("NULL");
      return SqlValueCombo(combo);
    }
    case DataKind::CheckBox:
      return static_cast<QCheckBox *>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    case DataKind::Bound: return dynamic_cast<BoundControl *>(w)->boundLiteral();
    default: return {};
  }
}

// Locks a data control or makes it editable, keeping what it shows.
void setEditable(QWidget *w, DataKind kind, bool editable) {
  switch (kind) {
    case DataKind::TextBox:
      setReadOnly(w, !editable);
      Looks::setEditableLook(w, editable);
      break;
    case DataKind::Bound: {
      auto *bound = dynamic_cast<BoundControl *>(w);
      const QVariant shown = bound->boundValue();
      bound->setEditMode(editable ? 1 : 0);
      bound->setBoundValue(shown);
      break;
    }
    case DataKind::CheckBox: w->setEnabled(editable); break;
    case DataKind::ComboBox:
      w->setEnabled(editable);
      Looks::setEditableLook(w, editable);
      if (auto *lockable = qobject_cast<LockableComboBox *>(w)) lockable->setLocked(!editable);
      break;
    case DataKind::CommandButton: {
      const QString caption = NormalizzaNome(static_cast<QPushButton *>(w)->text().remove(QLatin1Char('&')));
      if (caption == QLatin1String("SALVA") || caption == QLatin1String("ANNULLA")) w->setVisible(editable);
      break;
    }
    default: break;
  }
}

void setEditMode(QWidget *w, DataKind kind, int mode) {
  switch (kind) {
    case DataKind::TextBox: setTextOf(w, QString()); break;
    case DataKind::Bound: dynamic_cast<BoundControl *>(w)->setEditMode(mode); return;  // emptied too
    default: break;
  }
  setEditable(w, kind, mode == 1);
  if (kind == DataKind::CheckBox) static_cast<QCheckBox *>(w)->setChecked(false);
}

// The toolbar's record buttons while a record is edited ("Salva", "Annulla", "Cerca") and while
// one is only shown ("Nuovo", "Modifica", "Cerca").
void toolbarEditing() { SetToolbarButtons(true, true, false, false, true); }
void toolbarBrowsing() { SetToolbarButtons(false, false, true, true, true); }

}  // namespace

DataKind dataKindOf(const QWidget *w) {
  if (!w) return DataKind::None;
  if (dynamic_cast<const BoundControl *>(w)) return DataKind::Bound;
  if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
      qobject_cast<const QTextEdit *>(w))
    return DataKind::TextBox;
  if (qobject_cast<const QComboBox *>(w)) return DataKind::ComboBox;
  if (qobject_cast<const QCheckBox *>(w)) return DataKind::CheckBox;
  if (qobject_cast<const QPushButton *>(w)) return DataKind::CommandButton;
  return DataKind::None;
}

QList<QWidget *> DataControls(QWidget *window) {
  QList<QWidget *> out;
  if (window) collect(window, window, out);
  return out;
}

FieldSet ListaToDictionary(const QString &list) {
  FieldSet fields;
  if (list.contains(QLatin1Char(',')))
    for (const QString &piece : list.split(QLatin1Char(','))) fields.Add(piece);
  else
    fields.Add(list);
  return fields;
}

QString BuildSQL(const FieldSet &fields, int mode, const QString &table) {
  const QStringList &names = fields.Keys();
  const QStringList &items = fields.Items();
  switch (mode) {
    case sqlInsert:
      return QStringLiteral("INSERT INTO ") + table + QLatin1Char('(') + names.join(QLatin1Char(',')) +
             QStringLiteral(")VALUES (") + items.join(QLatin1Char(',')) + QLatin1Char(')');
    case sqlUpdate: {
      QStringList pairs;
      pairs.reserve(names.size());
      for (int i = 0; i < names.size(); ++i) pairs << names[i] + QLatin1Char('=') + items[i];
      return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + pairs.join(QLatin1Char(','));
    }
    case sqlDelete: {
      const QString key = fields.Item(QStringLiteral("PrimaryKey"));
      if (key.isEmpty() || !fields.Exists(key) || fields.Item(key).isEmpty()) return {};
      return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + key + QLatin1Char('=') +
             fields.Item(key);
    }
    case sqlSelect:
      return QStringLiteral("SELECT ") + table + QStringLiteral("_ID AS ID ,") +
             names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table;
    default: return {};
  }
}

void RecordToForm(QWidget *window, const Recordset &rs) {
  toolbarBrowsing();
  if (!window || rs.Eof()) return;
  QStringList columns;
  QVariantMap loaded;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    columns << NormalizzaNome(rs.FieldName(i));
    loaded.insert(columns.last(), rs.Fields(i));
  }
  // The row as read: a save by key compares the stored row with it.
  window->setProperty(kLoadedRowProperty, loaded);
  for (QWidget *w : DataControls(window)) {
    const DataKind kind = dataKindOf(w);
    if (kind == DataKind::CommandButton) continue;
    const QString name = NormalizzaNome(w->objectName());
    for (int i = 0; i < columns.size(); ++i) {
      if (columns[i] != name) continue;
      // A value a control refuses leaves it as it was and the others go on.
      try {
        controlFromValue(w, kind, rs.Fields(i));
      } catch (...) {
      }
    }
  }
}

FieldSet FormToDictionary(QWidget *window) {
  FieldSet fields;
  if (!window) return fields;
  for (QWidget *w : DataControls(window)) {
    const DataKind kind = dataKindOf(w);
    if (kind == DataKind::CommandButton) continue;
    QString literal;
    try {
      literal = literalOf(w, kind);
    } catch (const FieldError &) {
      throw;
    } catch (const ValueError &e) {
      throw FieldError(w, FieldCaption(w), e.message);
    }
    fields.setItem(w->objectName(), literal);
  }
  return fields;
}

void ShowFieldError(const FieldError &error) {
  Ui::MsgBox(error.message, Ui::Buttons::Ok, QStringLiteral("Dato non valido"), Ui::Icon::Critical);
  if (error.control && error.control->isVisible()) error.control->setFocus();
}

std::optional<FieldSet> FormToDictionaryOrWarn(QWidget *window) {
  try {
    return FormToDictionary(window);
  } catch (const FieldError &e) {
    ShowFieldError(e);
    Main::ErrOnSave = true;
    return std::nullopt;
  }
}

void SetFormEditMode(QWidget *window, int mode) {
  if (mode == 1)
    toolbarEditing();
  else
    toolbarBrowsing();
  if (!window) return;
  window->setProperty(kEditModeProperty, mode == 1);
  window->setProperty(kUnchangedProperty, QVariant());
  window->setProperty(kLoadedRowProperty, QVariant());
  window->setProperty(kRecordQueryProperty, QVariant());
  for (QWidget *w : DataControls(window)) {
    // Each control on its own: one that refuses a step leaves the others to go on.
    try {
      setEditMode(w, dataKindOf(w), mode);
    } catch (...) {
    }
  }
}

void SetFormEditOnly(QWidget *window, const QList<QWidget *> &controls) {
  toolbarEditing();
  if (!window) return;
  window->setProperty(kEditModeProperty, true);
  window->setProperty(kUnchangedProperty, QVariant());
  for (QWidget *w : controls) {
    try {
      setEditable(w, dataKindOf(w), true);
    } catch (...) {
    }
  }
}

bool IsEditing(QWidget *window) {
  if (!window || !window->property(kEditModeProperty).toBool()) return false;
  const QList<QWidget *> controls = DataControls(window);
  // Shown by the window, whether or not the window itself is shown now (minimised, hidden by another
  // window's code, not yet shown): only a detail the window hid (a save, a cancel) ends the editing.
  return std::any_of(controls.cbegin(), controls.cend(),
                     [window](const QWidget *w) { return w->isVisibleTo(window); });
}

namespace {
// What the data controls show, one entry each, to tell whether anything was typed.
QStringList shownValues(QWidget *window) {
  QStringList values;
  for (QWidget *w : DataControls(window)) {
    switch (dataKindOf(w)) {
      case DataKind::TextBox: values << Input::textOf(w); break;
      case DataKind::ComboBox: values << static_cast<QComboBox *>(w)->currentText(); break;
      case DataKind::CheckBox: values << QString::number(static_cast<QCheckBox *>(w)->checkState()); break;
      case DataKind::Bound: {
        const auto *bound = dynamic_cast<BoundControl *>(w);
        const QVariant v = bound->boundValue();
        values << (v.isNull() ? QStringLiteral("\x01") : v.toString());
        if (const QString typed = bound->typedText(); !typed.isNull())
          values << QStringLiteral("\x02") + typed;
        break;
      }
      default: break;
    }
  }
  return values;
}
}  // namespace

void MarkUnchanged(QWidget *window) {
  // Also while the window is hidden: one that reads its record before it is shown starts unchanged.
  if (window && window->property(kEditModeProperty).toBool())
    window->setProperty(kUnchangedProperty, shownValues(window));
}

bool HasChanges(QWidget *window) {
  if (!IsEditing(window)) return false;
  const QVariant unchanged = window->property(kUnchangedProperty);
  return !unchanged.isValid() || unchanged.toStringList() != shownValues(window);
}

void HideForm(QWidget *window) {
  if (window) window->hide();
}

void ShowRecord(QWidget *window, const QString &sql, int mode) {
  if (!window) return;
  const Recordset rs = OpenRecordset(sql);
  SetFormEditMode(window, mode);
  RecordToForm(window, rs);
  window->setProperty(kRecordQueryProperty, sql);
  window->setProperty(kRecordModeProperty, mode);
  if (mode != 1) return;
  toolbarEditing();  // showing the row put it in browse state
  MarkUnchanged(window);
}

void ReadRecord(QWidget *window, const QString &sql) {
  if (!window) return;
  RecordToForm(window, OpenRecordset(sql));
  window->setProperty(kRecordQueryProperty, sql);
  window->setProperty(kRecordModeProperty, kValuesOnly);
}

bool ShowRecordAgain(QWidget *window) {
  if (!window) return false;
  const QString sql = window->property(kRecordQueryProperty).toString();
  if (sql.isEmpty() || HasChanges(window)) return false;
  const int mode = window->property(kRecordModeProperty).toInt();
  // A list window's record: only the one being edited is read here (its list reads one shown
  // locked), its values alone: the controls keep the states the window's steps gave them.
  if (mode == kValuesOnly && !IsEditing(window)) return false;
  try {
    if (mode != kValuesOnly) {
      ShowRecord(window, sql, mode);
      return true;
    }
    const Recordset rs = OpenRecordset(sql);
    RecordToForm(window, rs);
  } catch (const DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  toolbarEditing();  // showing the row put it in browse state
  MarkUnchanged(window);
  return true;
}

std::optional<qint32> WriteRecord(const FieldSet &fields, const QString &table, const QString &keyColumn,
                                  qint32 id) {
  if (id != 0) {
    if (!ExecuteOnRecord(BuildSQL(fields, sqlUpdate, table) + QStringLiteral(" WHERE ") + keyColumn +
                         QLatin1Char('=') + QString::number(id)))
      return std::nullopt;
    return id;
  }
  if (ExecuteSQL(BuildSQL(fields, sqlInsert, table))) {  // its box has been shown
    Main::ErrOnSave = true;
    return std::nullopt;
  }
  return static_cast<qint32>(LastInsertId());
}

QVariantMap LoadedRow(const QWidget *window) {
  return window ? window->property(kLoadedRowProperty).toMap() : QVariantMap();
}

namespace {
bool isNumber(const QVariant &v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: return true;
    default: return false;
  }
}
bool isTemporal(const QVariant &v) {
  const int t = v.typeId();
  return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

// Whether a hidden widget is a page of tabs not in front, which its tab shows: a page of a tab
// widget, or a data container beside a tab strip shown that brings it forward (the window
// switches such frames itself).
bool pageOfTabs(const QWidget *w) {
  const QWidget *parent = w->parentWidget();
  if (!parent) return false;
  if (qobject_cast<const QStackedWidget *>(parent) && qobject_cast<const QTabWidget *>(parent->parentWidget()))
    return true;
  if (!namedContainer(w)) return false;
  for (const QTabBar *strip : parent->findChildren<QTabBar *>(Qt::FindDirectChildrenOnly))
    if (!strip->isHidden() && strip->count() > 1) return true;
  return false;
}

// Whether the window shows the control to its user: neither it nor a container up to the window
// is hidden (a control kept for the window's own use, one hidden for this operator). A page of
// tabs that is not in front counts as shown: its tab shows it.
bool shownByWindow(const QWidget *control, const QWidget *window) {
  for (const QWidget *w = control; w && w != window; w = w->parentWidget())
    if (w->isHidden() && !pageOfTabs(w)) return false;
  return true;
}

// Whether a window's copy is of the record: its key column holds the record's key.
bool isCopyOf(const QVariantMap &loaded, const LoadedRecord &record) {
  if (!record.window || record.id == 0) return false;
  const QVariant key = loaded.value(NormalizzaNome(record.keyColumn));
  return key.isValid() && !key.isNull() && key.toLongLong() == record.id;
}

QVariantMap storedRow(const LoadedRecord &record) {
  const Recordset rs =
      OpenRecordset(QStringLiteral("SELECT * FROM ") + record.table + QStringLiteral(" WHERE ") +
                    record.keyColumn + QLatin1Char('=') + QString::number(record.id));
  QVariantMap row;
  if (!rs.Eof())
    for (int i = 0; i < rs.FieldCount(); ++i) row.insert(NormalizzaNome(rs.FieldName(i)), rs.Fields(i));
  return row;
}

// After a write by key: the row as the write left it is what the window holds once the write has
// stayed, so that its next save (the window may stay open on it) compares with that and not with
// what was first loaded. Whether it stayed is known once the transaction has ended: the row still
// holds it. A write rolled back leaves the window's copy as it was.
void rememberStored(const LoadedRecord &record) {
  if (!isCopyOf(LoadedRow(record.window), record)) return;
  AfterTransaction([record, guard = QPointer<QWidget>(record.window), written = storedRow(record)] {
    if (!guard) return;
    QVariantMap loaded = LoadedRow(record.window);
    if (!isCopyOf(loaded, record) || storedRow(record) != written) return;
    // Columns the window read besides the table's own (a join's) stay as they were.
    for (auto it = written.cbegin(); it != written.cend(); ++it) loaded.insert(it.key(), it.value());
    record.window->setProperty(kLoadedRowProperty, loaded);
    // What it shows is saved: nothing typed is left to keep when the window comes forward again.
    MarkUnchanged(record.window);
  });
}

// Runs `write` in one transaction (the caller's when one is open), a DbError reported once any
// transaction has ended; false when nothing stays.
bool inTransaction(const std::function<bool()> &write) {
  try {
    Transaction transaction;
    if (!write()) return false;
    transaction.commit();
    return true;
  } catch (const DbError &e) {
    Main::ErrOnSave = true;
    AfterTransaction([e] { Ui::showQueryError(e); });
    return false;
  }
}
}  // namespace

bool SameStoredValue(const QVariant &a, const QVariant &b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  // One column of the file may hand back 80 as a whole number and 67.5 as a double.
  if (isNumber(a) && isNumber(b)) return a.toDouble() == b.toDouble();
  if (isTemporal(a) && isTemporal(b)) {
    if (a.typeId() == QMetaType::QTime || b.typeId() == QMetaType::QTime) return a.toTime() == b.toTime();
    return a.toDateTime() == b.toDateTime();
  }
  return a.toString() == b.toString();
}

bool StillAsLoaded(const LoadedRecord &record, const QStringList &columns) {
  const QVariantMap loaded = LoadedRow(record.window);
  // A copy of another record (or none) says nothing about this one.
  if (!isCopyOf(loaded, record)) return true;
  const QVariantMap stored = storedRow(record);
  if (stored.isEmpty()) return true;  // gone: the write finds no row and says so
  // The columns the data controls hold (the rest is the window's own bookkeeping): named by the
  // label the user reads, or, for a control the window does not show, only said to have changed.
  QHash<QString, QWidget *> controls;
  for (QWidget *w : DataControls(record.window))
    if (dataKindOf(w) != DataKind::CommandButton && !controls.contains(NormalizzaNome(w->objectName())))
      controls.insert(NormalizzaNome(w->objectName()), w);
  QStringList changed;
  QStringList seen;
  bool unshownChanged = false;
  for (const QString &column : columns) {
    const QString name = NormalizzaNome(column);
    QWidget *control = controls.value(name);
    if (seen.contains(name) || !control || !loaded.contains(name) || !stored.contains(name)) continue;
    seen << name;
    if (SameStoredValue(loaded.value(name), stored.value(name))) continue;
    if (!shownByWindow(control, record.window))
      unshownChanged = true;
    else if (const QString caption = FieldCaption(control); !changed.contains(caption))
      changed << caption;
  }
  if (changed.isEmpty() && !unshownChanged) return true;
  // Read again, the record is edited as before: the toolbar says so, whatever the reading set.
  ShowRecordChanged(
      changed,
      [reread = record.reread, window = QPointer<QWidget>(record.window)] {
        if (reread) reread();
        if (window && IsEditing(window)) toolbarEditing();
      },
      unshownChanged);
  return false;
}

void ShowRecordChanged(const QStringList &fields, std::function<void()> reread, bool unshownChanged) {
  Main::ErrOnSave = true;
  AfterTransaction([fields, reread = std::move(reread), unshownChanged] {
    QString text =
        QStringLiteral("Il record è stato modificato da un altro operatore dopo che è stato aperto.");
    if (!fields.isEmpty()) {
      text += QStringLiteral("\nCampi modificati: ") + fields.join(QStringLiteral(", "));
      // A caption may end with its own full stop ("Valore Prev."): the sentence needs no other.
      if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    }
    if (unshownChanged)
      text += fields.isEmpty() ? QStringLiteral("\nSono cambiati dati che questa finestra non mostra.")
                               : QStringLiteral("\nSono cambiati anche dati che questa finestra non mostra.");
    text += QStringLiteral(
        "\nI dati inseriti non sono stati salvati.\n\n"
        "Rileggere il record com'è ora? I dati inseriti andranno persi.");
    if (Ui::MsgBox(text, Ui::Buttons::YesNo, QStringLiteral("Record modificato"), Ui::Icon::Exclamation) ==
            Ui::Answer::Yes &&
        reread)
      reread();
  });
}

std::optional<qint32> WriteRecord(const FieldSet &fields, const LoadedRecord &record) {
  return WriteRecord(fields, record, fields.Keys());
}

std::optional<qint32> WriteRecord(const FieldSet &fields, const LoadedRecord &record,
                                  const QStringList &compared) {
  if (record.id == 0) return WriteRecord(fields, record.table, record.keyColumn, 0);
  std::optional<qint32> id;
  const bool written = inTransaction([&] {
    if (!StillAsLoaded(record, compared)) return false;
    id = WriteRecord(fields, record.table, record.keyColumn, record.id);
    if (id) rememberStored(record);
    return id.has_value();
  });
  return written ? id : std::nullopt;
}

bool ExecuteOnRecord(const QString &sql, const LoadedRecord &record, const QStringList &columns) {
  return inTransaction([&] {
    if (!StillAsLoaded(record, columns) || !ExecuteOnRecord(sql)) return false;
    rememberStored(record);
    return true;
  });
}

bool ExecuteOnRecord(const QString &sql) {
  if (ExecuteSQL(sql)) {  // its box has been shown
    Main::ErrOnSave = true;
    return false;
  }
  return UpdatedARow();
}

bool UpdatedARow() {
  if (RowsAffected() > 0) return true;
  ShowRecordDeleted();
  return false;
}

void ShowRecordDeleted() {
  Main::ErrOnSave = true;
  AfterTransaction([] {
    Ui::MsgBox(QStringLiteral("Il record non esiste più: è stato eliminato da un altro operatore. "
                              "I dati inseriti non sono stati salvati."),
               Ui::Buttons::Ok, QStringLiteral("Record eliminato"), Ui::Icon::Exclamation);
  });
}

}  // namespace DAL
