#pragma once

#include <QSize>
#include <QString>
#include <optional>

#include "binders/fieldset.h"
#include "forms/formbuilder.h"
#include "ui/form.h"

class CList;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class Lookup;
class help;

namespace DAL {
struct FieldError;
struct LoadedRecord;
}

// The registry editors: a list of the table's rows (CList1) above a frame "Dettaglio/Modifica"
// holding the frame Dettaglio, whose data controls are named after the table's columns. The
// toolbar calls the record operations by name, the list calls Detail on a click and EditRow on
// a double click.
//
// A window derives from it, declares its detail in its constructor (the fields of the form
// builder, forms/formbuilder.h, in column order: the binders write the columns in the order the
// controls are created), gives its list query and its required-field check, and overrides an
// operation only where it departs from the common steps:
//
//   class Tipi_Scadenze : public RegistryEditor {
//    public:
//     QLineEdit *Descrizione;
//     Tipi_Scadenze()
//         : RegistryEditor("Tipi_Scadenze", "Tipi Scadenze", "TIPI_SCADENZE", "TIPI_SCADENZE_ID") {
//       detail({
//           {Descrizione, "Descrizione", "Descrizione:"},  // column DESCRIZIONE
//           // further fields in column order; {Importo, "Importo", "Tariffa:", Forms::Decimal}
//       });
//       setFocusField(Descrizione);
//     }
//    protected:
//     QString listQuery() const override {
//       return DAL::BuildSQL(DAL::ListaToDictionary("Descrizione"), DAL::sqlSelect, table());
//     }
//     bool checkRequired() override {
//       return !isEmpty(Descrizione) || refuse("...", "Campo Obbligatorio", Descrizione);
//     }
//   };
//   registry.registerWindow("Tipi_Scadenze", [] { return new Tipi_Scadenze; });
//
// Hooks for the smaller differences: prepareEditing (presets of a new record, locks),
// completeFields (columns the detail has no control for), afterSave (totals), showFieldError
// (a window's own box for a number).
//
// The common steps: a refused save (a required field, a value that is no number, a write the
// database refuses) keeps the window in edit mode with what was typed and sets Main::ErrOnSave,
// so the toolbar keeps "Salva" and "Annulla" on; an accepted save reloads the list and shows the
// saved row highlighted, its detail locked (a new row takes its key from the connection). A
// hidden detail goes with no highlighted row. Coming forward again, the window shows its record as
// stored: one shown locked through its list, one edited with nothing typed through showRow; what
// is typed stays.
class RegistryEditor : public Ui::Form {
  Q_OBJECT
 public:
  CList *CList1 = nullptr;
  QGroupBox *MainContainer = nullptr;  // the window's own name for it: see the constructor
  QWidget *Dettaglio = nullptr;

  // The record shown or edited: 0 while a new one is entered.
  qint32 currentId() const { return id_; }

  // The size the frame first gives the window.
  QSize sizeHint() const override { return preferredSize_; }

  // The record-window operations.
  Q_INVOKABLE virtual void CancelEditRow();  // hides the detail
  Q_INVOKABLE virtual void Detail();         // the selected row, locked
  Q_INVOKABLE virtual void NewRow();         // an empty, editable detail
  Q_INVOKABLE virtual bool EditRow();        // the selected row, editable; false with none
  Q_INVOKABLE virtual void SaveRow();        // check, write, leave edit mode

 protected:
  // windowName: the registry's name (objectName); caption: the title; table and keyColumn: the
  // table edited and its automatic key; containerName: the name of the frame around Dettaglio.
  RegistryEditor(const QString &windowName, const QString &caption, const QString &table,
                 const QString &keyColumn, const QString &containerName = QStringLiteral("MainContainer"));

  // The detail's controls, made in Dettaglio in rows of `columns` label-control pairs (one by
  // default). A further call starts a new row below.
  void detail(std::initializer_list<Forms::Field> fields) { Forms::Grid(Dettaglio, columns_).add(fields); }
  void setDetailColumns(int columns) { columns_ = columns; }
  void setPreferredSize(const QSize &size) { preferredSize_ = size; }
  // The box "Nuovo" and "Modifica" put the keyboard in; without one, "Nuovo" puts it in the
  // detail's first control.
  void setFocusField(QLineEdit *field) { focusField_ = field; }

  // What each window states for itself.
  virtual QString listQuery() const = 0;
  // Shows the window's own box and returns false when a required field is missing.
  virtual bool checkRequired() = 0;
  // After the detail became editable: empty for a new record, filled for an edited one.
  virtual void prepareEditing(bool isNew) { Q_UNUSED(isNew); }
  // Entries to add to, or drop from, what the detail collected, before it is written.
  virtual void completeFields(DAL::FieldSet &fields) { Q_UNUSED(fields); }
  // After a write succeeded, before the detail is hidden.
  virtual void afterSave() {}
  // A value that is no number: the binders' box unless the window has its own.
  virtual void showFieldError(const DAL::FieldError &error);

  void loadStep() override;  // current id 0, detail hidden, list loaded
  // The record being edited, shown again as stored: prepareEditing as "Modifica" ran it.
  void recordShownAgainStep() override;

  // The table of the list and of new records. A window that edits several tables of the same
  // shape switches it; the record already shown, edited or begun with "Nuovo" is still written to
  // the table it was read from or begun in, so a switch never overwrites the row with the same key
  // in another table nor sends a new row elsewhere.
  void setTable(const QString &table, const QString &keyColumn);

  // Steps the operations are made of.
  QString table() const { return table_; }
  QString keyColumn() const { return key_; }
  QString rowQuery(qint32 id) const;          // SELECT * FROM table WHERE key=id
  // RecordToForm of the query (DAL::ReadRecord: a record being edited with nothing typed is shown
  // as stored whenever the window comes forward again); false (box shown) on failure.
  bool showRow(const QString &sql);
  static bool isEmpty(const QLineEdit *box);  // no text at all (blanks count as text)
  // The window's critical box for a refused field: focus to `focus` (when given), the save
  // refused (ErrOnSave). Always false, so a check can end with it.
  bool refuse(const QString &text, const QString &title, QWidget *focus);
  std::optional<DAL::FieldSet> collectFields();  // nullopt: refused, box shown
  // INSERT for a new record (its key is then the current id), UPDATE of the current one
  // otherwise. False when the database refused it (its box shown, ErrOnSave set).
  // An edited record is written only while its row still holds what the window loaded: else the
  // box of a record changed meanwhile, whose "Sì" calls rereadRow.
  bool writeRow(const DAL::FieldSet &fields);
  // The current record as the window loaded it from `table`, for a write of the window's own.
  DAL::LoadedRecord loadedRecord(const QString &table, const QString &keyColumn);
  // The current record read again from its table, editable, the window's presets applied.
  virtual void rereadRow();
  void refreshList();  // a failing query shows its box
  void finishSave();   // list reloaded, the saved row highlighted and shown locked
  void hideDetail();   // no row highlighted either; the focus stays in the window
  // Every load of the list then leaves the detail hidden (no row is highlighted), except while a
  // record is entered or edited: what is typed stays, whatever reloads the list.
  void hideDetailOnLoad();
  void editingToolbar();

  qint32 id_ = 0;

 private:
  QSize preferredSize_{560, 460};
  int columns_ = 1;
  QLineEdit *focusField_ = nullptr;
  QString table_;
  QString key_;
  // The table the current record was read from or written to; empty: table_.
  QString rowTable_;
  QString rowKey_;
};
