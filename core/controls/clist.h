#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include "controls/columnwidths.h"

class QTableView;
class CList;
class CListModel;

// One row of a CList, as the checklist windows and the windows that colour rows use it. A
// handle stays on its record when the list is sorted; it is void after the next load.
class CListItem {
 public:
  CListItem() = default;
  bool isValid() const;
  int Index() const;              // 1-based position in the list as shown; 0 when void
  QString Tag() const;            // the record id as read, as text; empty on "Nessun Record Trovato"
  qint32 Id() const;              // the id as a 32-bit integer; 0 when the tag is no number
  QString Text() const;           // the first shown column
  QString SubItems(int k) const;  // the k-th further column, 1-based
  bool Checked() const;
  void setChecked(bool on);
  bool Selected() const;
  void setForeColor(const QColor &c);
  void setBackColor(const QColor &c);
  void setBold(bool on);
  void setIcon(const QIcon &icon);

 private:
  friend class CList;
  CListItem(CList *list, int rawRow, quint64 generation)
      : list_(list), raw_(rawRow), generation_(generation) {}
  CListModel *model() const;
  QPointer<CList> list_;
  int raw_ = -1;  // index of the record in the loaded result (stable across sorting)
  quint64 generation_ = 0;
};

// The list control of the record windows: the rows of one SELECT, whose first column is each
// row's record id and whose further columns are shown. A click (or Up/Down) on a row calls the
// window's Detail by name, a double click its EditRow, both with the toolbar states of the
// record-window protocol. Enter chooses a row only while the picker window "HelpDialog" is shown.
//
//   CList1->setQuery(DAL::BuildSQL(DAL::ListaToDictionary("Descrizione"), 3, "CATEGORIE"));
//   CList1->Filter(" AND DESCRIZIONE LIKE '%" + DAL::SqlEscape(text) + "%'");
//   qint32 id = CList1->RecordID();   // in Detail / EditRow
//
// The statement run by a load is query(): the base query, the where clause (" WHERE (1=1)" at
// first, " WHERE (1=1) " + text after Filter, nothing after ResetFilter) and " ORDER BY " +
// DefaultOrder when that is set. DefaultOrder is cleared whenever the control is shown or hidden,
// so an order set in the load step orders the first load only.
class CList : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString query READ query WRITE setQuery)
  Q_PROPERTY(QString DefaultOrder READ DefaultOrder WRITE setDefaultOrder)
  Q_PROPERTY(bool CheckBox READ CheckBox WRITE setCheckBox)
 public:
  explicit CList(QWidget *parent = nullptr);
  ~CList() override;

  // Stores the base query (a SELECT without WHERE and ORDER BY) and loads it. Throws
  // DAL::DbError when the query fails, leaving the list without columns or rows.
  void setQuery(const QString &sql);
  QString query() const;  // the statement the next load runs
  // As setQuery and Filter, without loading: to prepare a load made once by Refresh.
  void setBaseQuery(const QString &sql) { base_ = sql; }
  QString baseQuery() const { return base_; }
  void setFilterText(const QString &conditions);

  void Filter(const QString &conditions);  // " AND ..." conditions; reloads
  void ResetFilter();                      // drops the where clause; no reload
  QString DefaultOrder() const { return order_; }
  void setDefaultOrder(const QString &order) { order_ = order; }
  // Clears and reloads; throws DAL::DbError. A list whose window has a Detail highlights no record
  // row after a load (the detail shows none); other lists highlight their first row.
  void Refresh();
  // Reloads the rows of the last load as they are now, and keeps the highlighted record: found again,
  // it is highlighted and its window's Detail reads it again (not while the window edits a record:
  // what is typed stays); gone, no row is highlighted and Detail shows none. A record past the rows
  // read at once is looked for as the rest of the load comes in, never by reading it all here.
  void RefreshKeepingRecord();
  // RefreshKeepingRecord on every list of the window that is shown, has a query and no check
  // boxes (a checklist's ticks are the user's own); a failing query shows its box.
  static void RefreshShownLists(QWidget *window);

  // Id of the selected row; 0 when none is selected or on "Nessun Record Trovato".
  qint32 RecordID() const;
  // Selects the row with that id and runs the click handling (Detail); no such row: no record
  // row stays selected and nothing is called.
  void setRecordID(qint32 id);
  void clearHighlight();           // no row selected; nothing is called
  int SelIndex() const;            // 1-based position of the selected row; -1 when none
  void setSelIndex(int position);  // selects and shows the row, without the click handling
  int IndexOf(qint32 id) const;    // 1-based position of the first row with that id; 0 when none
  int count() const;               // rows shown, "Nessun Record Trovato" included

  bool CheckBox() const { return checkBox_; }
  void setCheckBox(bool on);
  CListItem ListItem(int position) const;  // 1-based
  QList<CListItem> Items() const;          // every row, in the order shown
  QList<qint32> CheckedIds() const;        // ids of the ticked rows, in the order shown
  QList<qint32> UncheckedIds() const;      // ids of the unticked rows, each once
  void setAllChecked(bool on);
  // Ticks the rows whose k-th further column (1-based) is not blank, unticks the others: the
  // checklist windows show what is stored that way after each load.
  void CheckWhereFilled(int k);
  // Colours the rows of this load whose record id is among `ids`, the rows read later as they come:
  // colouring by record need not read every row first. A row's own colour (setForeColor) wins.
  void setForeColorOf(const QSet<qint32> &ids, const QColor &c);

  QTableView *ListView() const { return view_; }

  // The user's actions, also for windows and tests that drive the list.
  void Click();        // the click handling on the selected row
  void DoubleClick();  // the double-click handling

 signals:
  void OnClick(bool &Cancel);  // first step of a click; a handler that sets Cancel stops it
  void AfterEditRow();
  void AfterRefresh();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool lockedByEditing() const;  // its window is editing a record
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  friend class CListItem;
  friend class CListModel;
  QObject *recordWindow() const;
  // The toolbar serves the frame's child windows: a list in a window of its own (a picker)
  // leaves the record buttons of the window beneath as they are.
  bool servesToolbar() const;
  // Still so after the window's operation: one that brought another window forward (a record
  // opened there, or kept there by the user's "No") leaves the toolbar as that window set it.
  bool stillServesToolbar() const;
  bool showsDetail() const;  // its window shows the highlighted row's record (has Detail)
  void settleKept();         // highlights the kept record once read, or lets Detail show none
  // Shows `more` further rows of the load (every one left when negative): whatever needs all
  // rows reads the rest first. A failure while reading is told once; the rows read stay.
  void showMore(int more) const;
  // Reads on for a short while and shows what came, then leaves the rest to the next turn of the
  // event loop: a long list read after its first paint keeps the program answering meanwhile.
  void readSlice();
  void showRead(int from);  // shows the rows read past `from`
  int firstRows() const;          // rows a load reads before the list is painted
  bool hasRow(int row) const;      // reads the rest when the row is past those read
  void measure(int from, int to);  // takes the rows into the column widths
  int selectedRow() const;  // display row, -1 when none
  void selectRow(int row);
  void sortByColumn(int column);
  void applyWidths();

  QTableView *view_;
  CListModel *model_;
  QString base_;
  QString where_;
  QString order_;
  QString lastOrder_;       // the order of the last load
  qint32 kept_ = 0;         // the record RefreshKeepingRecord highlights again once it is read
  bool keptQueued_ = false;
  bool checkBox_ = false;
  bool ascending_ = false;        // the list's one sort direction
  bool skipNextRelease_ = false;  // the release that ends a double click is no click
  bool redelivering_ = false;
  bool userSized_ = false;  // a column was resized by hand since the last load
  bool applyingWidths_ = false;
  QVector<int> counters_;  // longest text per column, its title included
  QVector<ColumnWidths::Column> columns_;  // what each column needs and its share of the rest
  // What the widths are made of, grown as rows are read.
  QVector<int> titleLengths_, headerFloors_, longest_;
  QVector<char> kinds_;
  bool restPending_ = false;  // rows left to read once the list is painted
  bool reportedError_ = false;
  QTimer restTimer_;
  QTimer sliceTimer_;  // the next slice of the rest, on the next turn
};
