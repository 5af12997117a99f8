#pragma once

// Record-window binders: they move a record between the detail controls of a window and the
// database, finding the controls by where they sit and binding them by name.
//
// A record window (a CList above a frame "Dettaglio" whose controls are named after the columns
// of its table) uses them like this:
//
//   void Categorie::loadStep() {
//     CList1->setQuery(DAL::BuildSQL(DAL::ListaToDictionary("Descrizione"), DAL::sqlSelect, "CATEGORIE"));
//   }
//   void Categorie::Detail() {                         // a click on a row of CList1
//     Dettaglio->show();
//     DAL::SetFormEditMode(this, 0);                   // empty and locked; toolbar in browse state
//     id_ = CList1->RecordID();
//     DAL::RecordToForm(this, DAL::OpenRecordset("SELECT * FROM CATEGORIE WHERE CATEGORIE_ID=" +
//                                                QString::number(id_)));
//   }
//   void Categorie::NewRow() {                         // toolbar "Nuovo"
//     id_ = 0;
//     Dettaglio->show();
//     DAL::SetFormEditMode(this, 1);                   // empty and editable, today in date pickers
//     Descrizione->setFocus();
//   }
//   void Categorie::EditRow() {                        // toolbar "Modifica", double click
//     id_ = CList1->RecordID();
//     Dettaglio->show();
//     DAL::SetFormEditMode(this, 1);
//     DAL::RecordToForm(this, DAL::OpenRecordset("SELECT * FROM CATEGORIE WHERE CATEGORIE_ID=" +
//                                                QString::number(id_)));
//   }
//   void Categorie::SaveRow() {                        // toolbar "Salva"
//     if (Descrizione->text().isEmpty()) { ...the window's own required-field box...; return; }
//     const auto fields = DAL::FormToDictionaryOrWarn(this);  // a bad value: box, ErrOnSave, nullopt
//     if (!fields) return;
//     const QString sql = id_ == 0 ? DAL::BuildSQL(*fields, DAL::sqlInsert, "CATEGORIE")
//                                  : DAL::BuildSQL(*fields, DAL::sqlUpdate, "CATEGORIE") +
//                                        " WHERE CATEGORIE_ID=" + QString::number(id_);
//     if (DAL::ExecuteSQL(sql)) { Main::ErrOnSave = true; return; }  // the box is shown
//     Dettaglio->hide();
//     CList1->Refresh();
//   }
//
// A window with its own text for a field catches the error itself:
//
//   DAL::FieldSet fields;
//   try {
//     fields = DAL::FormToDictionary(this);
//   } catch (const DAL::FieldError &e) {
//     if (e.control == Percentuale) Ui::MsgBox("...", Ui::Buttons::Ok, "...", Ui::Icon::Critical);
//     else DAL::ShowFieldError(e);
//     Main::ErrOnSave = true;
//     return;
//   }
//
// Data controls: the controls whose direct parent is the window itself, a container named
// "Dettaglio" (exactly), or a container whose name begins with "TAB" in any letter case (for a
// page of a QTabWidget, the tab widget's name counts too). Controls inside a frame inside
// "Dettaglio" are not handled. They are visited in the window's declaration order (creation
// order), which is the column order of the statements. Kinds:
//   QLineEdit, QPlainTextEdit, QTextEdit   text box, read by typed input (binders/typedinput.h):
//                                          its data tag (Decimal, Key, Integer, DateTime) or rule
//   QComboBox                              drop-down list with item data; tag as above or String
//   QCheckBox                              written 1 / 0
//   a BoundControl                         through its own value, literal and edit mode: help,
//                                          Lookup, DTPicker (binders/boundcontrol.h)
//   QPushButton                            only SetFormEditMode: "Salva"/"Annulla" shown in edit mode
// RecordToForm matches a column to a control after NormalizzaNome on both (DATA CREAZIONE fills
// data_creazione); FormToDictionary uses the control's objectName as written as the column name.

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "binders/fieldset.h"
#include "binders/typedinput.h"
#include "dal/literals.h"
#include "dal/recordset.h"

class QWidget;

namespace DAL {

enum BuildMode : int { sqlInsert = 0, sqlUpdate = 1, sqlDelete = 2, sqlSelect = 3 };

// Field set with one empty entry per comma-separated name (blanks kept); a name given twice
// throws std::invalid_argument.
FieldSet ListaToDictionary(const QString &list);

// INSERT (0), UPDATE without WHERE (1), DELETE (2: needs the entry "PrimaryKey" naming the key
// column and the key column's own entry holding the id) or SELECT with the table's key as ID (3);
// any other mode gives the empty text. Items are written as they are: SQL literals.
QString BuildSQL(const FieldSet &fields, int mode, const QString &table);

// Toolbar in browse state; then, unless rs is at its end, every data control takes the value of
// its column from the current row.
void RecordToForm(QWidget *window, const Recordset &rs);

// The literals of every data control, by objectName. Throws FieldError for the first control, in
// window order, whose literal cannot be formed; nothing is collected then.
FieldSet FormToDictionary(QWidget *window);
// As FormToDictionary; on a FieldError shows the default box ("Dato non valido"), gives the
// control the focus, sets Main::ErrOnSave and gives nullopt.
std::optional<FieldSet> FormToDictionaryOrWarn(QWidget *window);
// A record a window shows and writes back by key. The window's copy of the row is the current row
// of the last result set RecordToForm filled it from (none after SetFormEditMode); a save of such
// a record writes only while, inside its transaction, the stored row still holds that copy in
// every column the save writes from a data control (columns the window fills in itself, such as
// a stamp or an export flag, are its bookkeeping). Otherwise nothing is written, ErrOnSave is
// set, what was typed stays, and once the transaction has ended a box ("Record modificato")
// names the fields another operator changed, by the labels the window shows them with (a change
// in a field the window does not show to its user is said in one sentence), and offers to read
// the record again: `reread` on "Sì", after which a window still editing has "Salva" and
// "Annulla" on. After the write the copy is the row as stored, and what the window shows counts
// as unchanged (MarkUnchanged), for a window that stays on it.
struct LoadedRecord {
  QWidget *window = nullptr;  // the one RecordToForm filled; its labels name the changed fields
  QString table;
  QString keyColumn;
  qint32 id = 0;
  std::function<void()> reread;  // shows the stored record again, editable
};

// The copy of the loaded row a window holds, by column (after NormalizzaNome): empty when the
// window shows no record read by RecordToForm.
QVariantMap LoadedRow(const QWidget *window);
// Whether two values read from one column are the same: nulls equal only nulls, numbers compared
// as read (exactly), dates and times as such, anything else as text.
bool SameStoredValue(const QVariant &a, const QVariant &b);
// Inside the caller's transaction: false when the stored row no longer holds, in those of
// `columns` that a data control of the window shows, what `record.window` loaded (its box
// follows, ErrOnSave set); true when it does, and when there is nothing to compare (no copy of
// this record, or its row gone: the UPDATE then finds no row and says so). Throws DbError when
// the row cannot be read.
bool StillAsLoaded(const LoadedRecord &record, const QStringList &columns);
// The box for a record changed by another operator since it was opened, `fields` naming what
// changed (may be empty) and `unshownChanged` saying that fields the window does not show changed
// too, and Main::ErrOnSave; `reread` runs on "Sì". Shown once any transaction has ended.
void ShowRecordChanged(const QStringList &fields, std::function<void()> reread, bool unshownChanged = false);

// Writes a record: INSERT for a new one (id 0), else UPDATE of the row whose keyColumn is id.
// Gives the record's key (a new row's from the connection, never the largest key), or nullopt
// when the database refused it or the record is gone: its box shown, Main::ErrOnSave set, the
// detail left as typed.
std::optional<qint32> WriteRecord(const FieldSet &fields, const QString &table, const QString &keyColumn,
                                  qint32 id);
// The same for a record the window loaded: an UPDATE goes through, in one transaction (the
// caller's when one is open), only while the row is as loaded (see LoadedRecord).
std::optional<qint32> WriteRecord(const FieldSet &fields, const LoadedRecord &record);
// The same for a save that writes only some of the columns the user had before him (a supervisor's
// correction of the billing fields): the row must still hold what was loaded in every column of
// `compared`, so that a change beside the fields written is named too, by its label.
std::optional<qint32> WriteRecord(const FieldSet &fields, const LoadedRecord &record,
                                  const QStringList &compared);
// Runs the UPDATE (or DELETE) of one record by its key, a window's own write of a record it
// edits: false when the database refused it (its box) or when it changed no row, the record
// having been deleted by another operator meanwhile (UpdatedARow's box); Main::ErrOnSave is set
// either way. Inside a transaction the caller then leaves it uncommitted, so nothing stays.
//
//   DAL::Transaction tx;
//   if (!DAL::ExecuteOnRecord("UPDATE DIVISION SET DESCRIZIONE='Paghe' WHERE DIVISION_ID=4")) return;
//   ...the rest of the save...
//   tx.commit();
bool ExecuteOnRecord(const QString &sql);
// The same for a record the window loaded, `columns` being those the statement writes: run only
// while the row still holds what was loaded there, in one transaction (the caller's when open).
//
//   DAL::ExecuteOnRecord("UPDATE CRONOMETRI SET NOTE='...' WHERE ID=4",
//                        {this, "CRONOMETRI", "ID", 4, [this] { reread(); }}, {"NOTE"});
bool ExecuteOnRecord(const QString &sql, const LoadedRecord &record, const QStringList &columns);
// Right after the UPDATE of one record: false when it changed no row, the record having been
// deleted by another operator meanwhile; the box says so (once any transaction has ended) and
// Main::ErrOnSave is set. The caller leaves what was typed in the window.
bool UpdatedARow();
// That box ("Record eliminato") and Main::ErrOnSave, for a save that found its record gone by
// other means (a write on another connection, a service's result).
void ShowRecordDeleted();
// The default box for a field error: critical, titled "Dato non valido"; focus to the control.
void ShowFieldError(const FieldError &error);

// Empties every data control and locks it (mode 0, or any mode but 1) or makes it editable
// (mode 1), with the toolbar's states of browsing or editing.
void SetFormEditMode(QWidget *window, int mode);
// A record shown locked (mode 0, then RecordToForm) of which the operator may change only
// `controls` (a supervisor's billing fields on someone else's report): those become editable,
// keeping what they show, the rest stays locked, and the window is being edited as after mode 1
// (IsEditing, HasChanges, the toolbar editing), so that nothing reloads or hides what is typed.
void SetFormEditOnly(QWidget *window, const QList<QWidget *> &controls);
// Whether the window is being edited: its last SetFormEditMode was mode 1 (or SetFormEditOnly
// followed it) and one of its data controls is still shown by the window (a save or a cancel that
// hides the detail ends the editing). The window's own showing does not count: minimised, hidden
// by another window's code or not yet shown, it is edited as before, and every question counts it.
bool IsEditing(QWidget *window);
// The window's values as they are now count as unchanged: called once an operation has put a
// record in edit mode with its presets (also before the window is shown). HasChanges: editing,
// and something differs since (or the window was made editable some other way, so nothing is
// known).
void MarkUnchanged(QWidget *window);
bool HasChanges(QWidget *window);

// Hides the window; nothing without one.
void HideForm(QWidget *window = nullptr);

// A window that shows one record of its own, not the row highlighted in a list (the office's
// data, a dialog on one record): SetFormEditMode with `mode`, then RecordToForm of the row `sql`
// reads; in edit mode the toolbar is left editing and the values count as unchanged. Throws
// DbError, the window left as it was. The reading is remembered: whenever the window comes
// forward again (Ui::Form's activation, also after it hid itself on a save or a cancel) it shows
// the record again as stored, in the same mode, unless what it shows has been typed since.
//
//   void Studio::read() { DAL::ShowRecord(this, "SELECT * FROM STUDIO", 1); }  // always editing
void ShowRecord(QWidget *window, const QString &sql, int mode);
// A record a list window reads into its detail, whose mode the window's own steps have set
// (locked, or editable with its locks and presets): RecordToForm of the row `sql` reads. Throws
// DbError. The reading is remembered too: while the window edits that record with nothing typed,
// whenever it comes forward again it shows the record's values as stored, its controls left as
// its steps made them (Ui::Form's recordShownAgainStep then applies the window's presets), the
// toolbar editing, and the values count as unchanged (a record shown locked is read again by its
// list).
//
//   DAL::SetFormEditMode(this, 1);
//   DAL::ReadRecord(this, "SELECT * FROM CATEGORIE WHERE CATEGORIE_ID=" + QString::number(id_));
void ReadRecord(QWidget *window, const QString &sql);
// The reading of ShowRecord or ReadRecord again: false when nothing was read (no reading since
// the last SetFormEditMode, something typed, a record of ReadRecord not being edited, or a query
// that failed: its box shown).
bool ShowRecordAgain(QWidget *window);

// What the binders see of a window: its data controls in window order, and their kinds.
enum class DataKind { None, TextBox, ComboBox, CheckBox, Bound, CommandButton };
DataKind dataKindOf(const QWidget *control);
QList<QWidget *> DataControls(QWidget *window);

}  // namespace DAL
