#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "binders/binders.h"
#include "boxes.h"
#include "controls/clist.h"
#include "controls/columnwidths.h"
#include "controls/helpdialog.h"
#include "controls/textdelegate.h"
#include "dal/dal.h"
#include "testdb.h"
#include "ui/form.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// A record window holding a list, counting the operations the list calls by name.
class ListWindow : public Ui::Form {
  Q_OBJECT
 public:
  ListWindow() {
    list = new CList(this);
    list->setObjectName("CList1");
    list->resize(400, 200);
    resize(400, 200);
  }
  CList *list;
  int details = 0, edits = 0;
  qint32 lastDetail = -1;
  bool editFails = false;
  QString loadOrder, loadQuery;  // set to have the load step set them
  Q_INVOKABLE void Detail() {
    ++details;
    lastDetail = list->RecordID();
  }
  Q_INVOKABLE bool EditRow() {
    ++edits;
    return !editFails;
  }

 protected:
  void loadStep() override {
    if (loadQuery.isEmpty()) return;
    list->setDefaultOrder(loadOrder);
    list->setQuery(loadQuery);
  }
};

// A window without the record operations.
class BareWindow : public Ui::Form {
  Q_OBJECT
 public:
  BareWindow() { list = new CList(this); }
  CList *list;
};

void mouse(QWidget *w, QEvent::Type type, QPoint pos) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void key(QWidget *w, int k) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

class CListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char *name : {"Contabilità", "Paghe", "Bilanci", "Consulenza", "Ambiente"})
      db.exec(QString("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('%1')").arg(QString::fromUtf8(name)));
  }
  void TearDown() override { WindowRegistry::instance().reset(); }

  QString states() const {  // Nuovo Modifica Salva Annulla Cerca, 1 = on
    QString s;
    for (const char *k : {"Nuovo", "Modifica", "Salva", "Annulla", "Cerca"}) s += bar.isOn(k) ? "1" : "0";
    return s;
  }
  void allOn() {
    for (const QString &k : bar.keys()) bar.setOn(k, true);
  }
  QPoint rowPoint(int row) const {
    return w.list->ListView()->visualRect(w.list->ListView()->model()->index(row, 0)).center();
  }
  QStringList texts() const {
    QStringList t;
    for (const CListItem &i : w.list->Items()) t << i.Text();
    return t;
  }

  TestDb db;
  RecordingBoxes boxes;
  Ui::Toolbar bar;
  ListWindow w;
  const QString base = "SELECT CATEGORIE_ID AS ID,DESCRIZIONE FROM CATEGORIE";
};

TEST_F(CListTest, ComposedStatement) {
  CList &l = *w.list;
  l.setQuery(base);
  EXPECT_EQ(l.query(), base + " WHERE (1=1)");
  EXPECT_EQ(l.count(), 5);
  l.Filter(" AND DESCRIZIONE LIKE 'c%'");
  EXPECT_EQ(l.query(), base + " WHERE (1=1)  AND DESCRIZIONE LIKE 'c%'");
  EXPECT_EQ(texts(), (QStringList{"Contabilità", "Consulenza"}));
  l.ResetFilter();
  EXPECT_EQ(l.count(), 2);  // no reload
  EXPECT_EQ(l.query(), base);
  l.setDefaultOrder("DESCRIZIONE DESC");
  EXPECT_EQ(l.query(), base + " ORDER BY DESCRIZIONE DESC");
  l.Refresh();
  EXPECT_EQ(texts().first(), "Paghe");
}

TEST_F(CListTest, DefaultOrderOrdersTheFirstLoadOnly) {
  w.loadQuery = base;
  w.loadOrder = "DESCRIZIONE";
  w.show();  // loads, then shows
  EXPECT_EQ(texts().first(), "Ambiente");
  EXPECT_EQ(w.list->DefaultOrder(), "");
  w.list->Refresh();
  EXPECT_EQ(w.list->query(), base + " WHERE (1=1)");
  EXPECT_EQ(texts().first(), "Contabilità");
  w.list->setDefaultOrder("DESCRIZIONE");
  w.hide();
  EXPECT_EQ(w.list->DefaultOrder(), "");
}

TEST_F(CListTest, ColumnsRowsAndTitles) {
  db.exec(
      "INSERT INTO CLIENTI (CLIENTI_ID, RAGIONE_SOCIALE, CITTA, NOME) VALUES (4, '  Rossi  ', '  Roma ', "
      "NULL)");
  db.exec("INSERT INTO CLIENTI (CLIENTI_ID, RAGIONE_SOCIALE) VALUES (5, NULL)");
  CList &l = *w.list;
  l.setQuery("SELECT CLIENTI_ID AS ID,RAGIONE_SOCIALE,CITTA AS [DATA PIAN],NOME FROM CLIENTI");
  QAbstractItemModel *m = l.ListView()->model();
  ASSERT_EQ(m->columnCount(), 3);  // the id shows nowhere
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Ragione sociale");
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Data pian");
  EXPECT_EQ(l.ListItem(1).Text(), "  Rossi  ");  // blanks kept in the first shown column
  EXPECT_EQ(l.ListItem(1).SubItems(1), "Roma");  // and removed from the later ones
  EXPECT_EQ(l.ListItem(1).SubItems(2), "");
  EXPECT_EQ(l.ListItem(2).Text(), "");
  EXPECT_EQ(l.ListItem(2).Tag(), "5");
  // A record window's load highlights no row, as its detail shows none; no Detail is called.
  EXPECT_EQ(l.SelIndex(), -1);
  EXPECT_EQ(l.RecordID(), 0);
  EXPECT_EQ(w.details, 0);
  l.setQuery("SELECT CATEGORIE_ID AS ID,DESCRIZIONE,CATEGORIE_ID AS NUMERO FROM CATEGORIE");
  EXPECT_EQ(l.ListItem(3).SubItems(1), "3");  // numbers as the platform writes them
}

TEST_F(CListTest, EmptyResultShowsOnePlaceholderRow) {
  CList &l = *w.list;
  allOn();
  l.setBaseQuery(base);
  l.Filter(" AND DESCRIZIONE='nessuna'");
  EXPECT_FALSE(bar.isOn("Modifica"));  // every load turns "Modifica" off
  ASSERT_EQ(l.count(), 1);
  EXPECT_EQ(l.ListItem(1).Text(), "Nessun Record Trovato");
  EXPECT_EQ(l.ListItem(1).Tag(), "");
  EXPECT_EQ(l.SelIndex(), 1);
  EXPECT_EQ(l.RecordID(), 0);
  EXPECT_EQ(l.IndexOf(0), 0);
  allOn();
  l.Click();
  EXPECT_EQ(states(), "10000");
  EXPECT_EQ(w.details, 0);
  l.setRecordID(0);  // the placeholder keeps its selection: a click with id 0
  EXPECT_EQ(l.SelIndex(), 1);
  EXPECT_EQ(w.details, 0);
  l.DoubleClick();
  EXPECT_EQ(w.edits, 1);
}

// The columns fill the list in proportion to their longest texts, none narrower than its title;
// a column held at its title takes its room from the others, so no scroll bar shows while the
// titles fit.
TEST_F(CListTest, ColumnsFillTheListWithoutAScrollBarWhileTheirTitlesFit) {
  // Longest texts: 11 (the title "Descrizione"), 21 (a title over one letter), 35.
  w.show();
  w.list->setQuery(
      "SELECT CATEGORIE_ID AS ID,DESCRIZIONE,'x' AS UN_TITOLO_ASSAI_LUNGO,"
      "DESCRIZIONE || ' ' || DESCRIZIONE || ' ' || DESCRIZIONE AS TESTO FROM CATEGORIE");
  QTableView *view = w.list->ListView();
  const QFontMetrics fm(w.list->font());
  int titles = 0;
  for (const char *name : {"DESCRIZIONE", "UN_TITOLO_ASSAI_LUNGO", "TESTO"})
    titles += fm.horizontalAdvance(name);
  auto widths = [&](int listWidth) {
    w.resize(listWidth + 20, 200);
    w.list->resize(listWidth, 200);
    QApplication::processEvents();
    QList<int> c;
    for (int i = 0; i < 3; ++i) {
      c << view->columnWidth(i);
      EXPECT_GE(c[i], fm.horizontalAdvance(view->model()->headerData(i, Qt::Horizontal).toString())) << i;
    }
    return c;
  };
  for (double times : {1.3, 2.0, 4.0}) {
    SCOPED_TRACE(times);
    const QList<int> c = widths(static_cast<int>(titles * times));
    EXPECT_EQ(c[0] + c[1] + c[2], view->viewport()->width());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    if (times == 4.0) {  // room for every share
      EXPECT_NEAR(c[0] * 35.0 / 11.0, c[2], 4.0);
      EXPECT_NEAR(c[1] * 35.0 / 21.0, c[2], 4.0);
    }
  }
  // Narrower than the titles together: every column keeps its title, and the list scrolls.
  widths(titles / 2);
  EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
}

// Dates, times, numbers and yes/no values show whole, whatever the list's width; the text columns
// share what they leave. Yes/no values read in Italian.
TEST_F(CListTest, ValuesThatMustShowWholeGetTheirWidthTextsShareTheRest) {
  db.exec(
      "INSERT INTO RAPPORTINI (DATA_CREAZIONE, TEMPO_IMPIEGATO, IMPORTO, DA_FATTURARE, NOTE_ESTESE) VALUES "
      "('2024-12-16', '09:30:00', 12345.67, -1, 'Una nota assai lunga, che occupa tutto lo spazio che trova "
      "nella lista e anche di piu'), ('2024-12-17', '10:00:00', 1, 0, 'Breve')");
  w.show();
  w.list->setQuery(
      "SELECT RAPPORTINI_ID AS ID,NOTE_ESTESE AS NOTE,DATA_CREAZIONE AS D,TEMPO_IMPIEGATO AS T,"
      "IMPORTO AS I,DA_FATTURARE AS F,Format(DATA_CREAZIONE,'dd/mm/yyyy') AS G,"
      "VERIFICATO_DA AS VUOTA FROM RAPPORTINI");
  CList &l = *w.list;
  EXPECT_EQ(l.ListItem(1).SubItems(4), "Si");
  EXPECT_EQ(l.ListItem(2).SubItems(4), "No");
  QTableView *view = l.ListView();
  const QFontMetrics fm(l.font());
  for (int width : {300, 700, 1400}) {
    SCOPED_TRACE(width);
    w.resize(width + 20, 200);
    l.resize(width, 200);
    QApplication::processEvents();
    int fixed = 0;
    for (int c = 1; c <= 5; ++c) {
      SCOPED_TRACE(c);
      int longest = 0;
      for (int row = 1; row <= 2; ++row) longest = std::max(longest, fm.horizontalAdvance(l.ListItem(row).SubItems(c)));
      EXPECT_GT(view->columnWidth(c), longest + 6);  // whole, with the cell's margins
      EXPECT_LT(view->columnWidth(c), std::max(longest, fm.horizontalAdvance("DA_FATTURARE")) + 60);
      fixed += view->columnWidth(c);
    }
    // A column with nothing to show keeps its header's width.
    EXPECT_LT(view->columnWidth(6), fm.horizontalAdvance("VUOTA") + 30);
    fixed += view->columnWidth(6);
    const int note = view->columnWidth(0);
    if (width >= 700) {  // room to spare: the text takes all of it
      EXPECT_EQ(note + fixed, view->viewport()->width());
      EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    } else {
      EXPECT_GE(note, fm.horizontalAdvance("NOTE"));
    }
  }
}

TEST(ColumnWidths, FixedColumnsKeepTheirWidthTextColumnsShareTheRest) {
  using C = ColumnWidths::Column;
  const struct {
    const char *what;
    int width;
    QVector<C> columns;
    QVector<int> widths;
  } cases[] = {
      {"room to share", 400, {{80, 0}, {50, 10}, {50, 30}}, {80, 80, 240}},
      {"a share below its header keeps the header", 300, {{80, 0}, {100, 10}, {50, 30}}, {80, 100, 120}},
      {"too narrow: every floor, and a scroll bar", 100, {{80, 0}, {50, 10}, {50, 30}}, {80, 50, 50}},
      {"no text column: the fixed ones fill the list", 300, {{100, 0}, {50, 0}}, {200, 100}},
      {"shares rounded to the exact width", 100, {{0, 1}, {0, 1}, {0, 1}}, {33, 34, 33}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ColumnWidths::share(c.width, c.columns), c.widths);
  }
  for (const char *fixed : {"16/12/2024", "09:30:00", "1.234,56", "-3", "33,33%", "0 %", "Si", "No", " 42 "})
    EXPECT_TRUE(ColumnWidths::looksFixed(QString::fromUtf8(fixed))) << fixed;
  for (const char *text : {"", "  ", "Rossi", "Sì e no", "A1", "--", "Roma 00100"})
    EXPECT_FALSE(ColumnWidths::looksFixed(QString::fromUtf8(text))) << text;
}

TEST_F(CListTest, ClickAndDoubleClickDriveTheWindowAndTheToolbar) {
  w.show();
  w.list->setQuery(base);
  QWidget *vp = w.list->ListView()->viewport();
  allOn();
  mouse(vp, QEvent::MouseButtonPress, rowPoint(2));
  mouse(vp, QEvent::MouseButtonRelease, rowPoint(2));
  EXPECT_EQ(w.details, 1);
  EXPECT_EQ(w.lastDetail, 3);
  EXPECT_EQ(states(), "11000");

  // A double click calls EditRow once, and the release that ends it is no further click.
  mouse(vp, QEvent::MouseButtonPress, rowPoint(1));
  mouse(vp, QEvent::MouseButtonRelease, rowPoint(1));
  mouse(vp, QEvent::MouseButtonDblClick, rowPoint(1));
  mouse(vp, QEvent::MouseButtonRelease, rowPoint(1));
  EXPECT_EQ(w.details, 2);
  EXPECT_EQ(w.edits, 1);
  EXPECT_EQ(states(), "01110");
  int afterEdit = 0;
  QObject::connect(w.list, &CList::AfterEditRow, [&] { ++afterEdit; });
  w.editFails = true;
  w.list->DoubleClick();
  EXPECT_EQ(states(), "10000");
  EXPECT_EQ(afterEdit, 1);

  // A press below the last row keeps the selection; the click acts on it.
  mouse(vp, QEvent::MouseButtonPress, QPoint(5, vp->height() - 2));
  mouse(vp, QEvent::MouseButtonRelease, QPoint(5, vp->height() - 2));
  EXPECT_EQ(w.list->SelIndex(), 2);
  EXPECT_EQ(w.lastDetail, 2);
}

TEST_F(CListTest, KeysUpDownClickEnterOnlyInThePicker) {
  w.show();
  w.list->setQuery(base);
  QWidget *view = w.list->ListView();
  view->setFocus();
  key(view, Qt::Key_Down);  // from no row highlighted by the load: the first
  EXPECT_EQ(w.details, 1);
  EXPECT_EQ(w.lastDetail, 1);
  key(view, Qt::Key_Down);
  EXPECT_EQ(w.details, 2);
  EXPECT_EQ(w.lastDetail, 2);
  key(view, Qt::Key_Return);
  EXPECT_EQ(w.edits, 0);  // an ordinary window: Enter chooses nothing

  HelpDialog::registerWindow();
  HelpDialog *picker = HelpDialog::open();
  ASSERT_TRUE(picker);
  picker->show();
  key(view, Qt::Key_Return);
  EXPECT_EQ(w.edits, 1);
  picker->hide();
}

TEST_F(CListTest, OnClickCanCancel) {
  w.list->setQuery(base);
  QObject::connect(w.list, &CList::OnClick, [](bool &cancel) { cancel = true; });
  w.list->Click();
  EXPECT_EQ(w.details, 0);
}

TEST_F(CListTest, RecordIdAndSelIndex) {
  CList &l = *w.list;
  l.setQuery(base);
  l.setSelIndex(3);
  EXPECT_EQ(l.RecordID(), 3);
  EXPECT_EQ(w.details, 0);
  l.setSelIndex(0);
  l.setSelIndex(6);
  EXPECT_EQ(l.SelIndex(), 3);
  l.setRecordID(5);
  EXPECT_EQ(l.SelIndex(), 5);
  EXPECT_EQ(w.details, 1);
  EXPECT_EQ(w.lastDetail, 5);
  l.setRecordID(99);  // no such row: nothing selected, nothing called
  EXPECT_EQ(l.SelIndex(), -1);
  EXPECT_EQ(l.RecordID(), 0);
  EXPECT_EQ(w.details, 1);
  EXPECT_EQ(l.IndexOf(4), 4);
  EXPECT_EQ(l.IndexOf(99), 0);

  BareWindow bare;  // a window without Detail: only the toolbar changes
  bare.list->setQuery(base);
  allOn();
  bare.list->setRecordID(2);
  EXPECT_EQ(states(), "11000");
}

TEST_F(CListTest, ChecklistItemsGiveTheTickedIds) {
  CList &l = *w.list;
  l.setCheckBox(true);
  l.setQuery(base);
  for (int i : {1, 3, 4}) l.ListItem(i).setChecked(true);
  QList<qint32> ticked;
  for (const CListItem &item : l.Items())
    if (item.Checked()) ticked << item.Tag().toInt();
  EXPECT_EQ(ticked, (QList<qint32>{1, 3, 4}));
  // A tick by the user goes through the view's model.
  QAbstractItemModel *m = l.ListView()->model();
  EXPECT_TRUE(m->flags(m->index(1, 0)) & Qt::ItemIsUserCheckable);
  m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(l.CheckedIds(), (QList<qint32>{1, 2, 3, 4}));
  // Sorting keeps each record's tick; a load drops them.
  l.ListView()->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(l.CheckedIds(), (QList<qint32>{3, 4, 1, 2}));
  l.Refresh();
  EXPECT_TRUE(l.CheckedIds().isEmpty());
}

TEST_F(CListTest, RowColoursStayWithTheirRecord) {
  CList &l = *w.list;
  l.setQuery(base);
  QAbstractItemModel *m = l.ListView()->model();
  l.ListItem(2).setForeColor(Qt::red);                                 // Paghe
  m->setData(m->index(0, 0), QColor(Qt::yellow), Qt::BackgroundRole);  // Contabilità, through the view
  l.ListView()->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(m->data(m->index(4, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(m->data(m->index(3, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
  EXPECT_FALSE(m->data(m->index(0, 0), Qt::ForegroundRole).isValid());
  const CListItem paghe = l.ListItem(5);
  EXPECT_EQ(paghe.Id(), 2);
  l.Refresh();
  EXPECT_FALSE(paghe.isValid());  // a handle ends with its load
  EXPECT_FALSE(m->data(m->index(1, 0), Qt::ForegroundRole).isValid());
}

TEST_F(CListTest, HeaderClicksSortTheShownTextsBothWays) {
  CList &l = *w.list;
  l.setQuery(base);
  l.setSelIndex(2);  // Paghe
  QHeaderView *header = l.ListView()->horizontalHeader();
  header->sectionClicked(0);
  const QStringList first = texts();
  header->sectionClicked(0);
  const QStringList second = texts();
  EXPECT_EQ(first, (QStringList{"Ambiente", "Bilanci", "Consulenza", "Contabilità", "Paghe"}));
  QStringList reversed(first.rbegin(), first.rend());
  EXPECT_EQ(second, reversed);
  EXPECT_EQ(l.RecordID(), 2);  // the selection stays on its record
  EXPECT_EQ(l.IndexOf(2), 1);
  l.Refresh();  // rows in query order again
  EXPECT_EQ(texts().first(), "Contabilità");
}

// The highlighted row and the detail agree after a load: a window with a detail gets no row
// highlighted; a list without one (a picker) highlights its first row, which Enter chooses.
TEST_F(CListTest, ALoadHighlightsARowOnlyWhereNoDetailShowsIt) {
  BareWindow bare;
  bare.list->setQuery(base);
  EXPECT_EQ(bare.list->SelIndex(), 1);
  w.list->setQuery(base);
  EXPECT_EQ(w.list->SelIndex(), -1);
  w.list->setRecordID(2);
  w.list->Refresh();
  EXPECT_EQ(w.list->SelIndex(), -1);
  EXPECT_EQ(w.details, 1);
}

// Read again, a list keeps its highlighted record and the detail on it: the detail reads it again,
// or shows none once it is gone; a record being edited keeps what is typed.
TEST_F(CListTest, ARefreshKeepingTheRecordReadsTheDetailAgainOrShowsNone) {
  struct Case {
    const char *what;
    qint32 chosen;
    bool deleted, editing;
    int selIndex, details;
    qint32 lastDetail;
  };
  const Case cases[] = {
      {"still there", 3, false, false, 3, 1, 3},
      {"deleted meanwhile", 4, true, false, -1, 1, 0},
      {"none chosen", 0, false, false, -1, 0, -1},
      {"being edited", 2, false, true, 2, 0, -1},
      {"edited, then deleted", 5, true, true, -1, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ListWindow win;
    auto *detail = new QLineEdit(&win);  // a data control of the window
    detail->setObjectName("Descrizione");
    win.show();
    win.list->setQuery(base);
    const int before = win.list->count();
    if (c.chosen) win.list->setRecordID(c.chosen);
    if (c.editing) DAL::SetFormEditMode(&win, 1);
    win.details = 0;
    win.lastDetail = -1;
    db.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('Nuova')");  // another desk's row
    if (c.deleted) db.exec(QString("DELETE FROM CATEGORIE WHERE CATEGORIE_ID=%1").arg(c.chosen));
    win.list->RefreshKeepingRecord();
    QCoreApplication::processEvents();
    EXPECT_EQ(win.list->count(), before + 1 - (c.deleted ? 1 : 0));
    EXPECT_EQ(win.list->SelIndex(), c.selIndex);
    EXPECT_EQ(win.details, c.details);
    EXPECT_EQ(win.lastDetail, c.lastDetail);
    db.exec("DELETE FROM CATEGORIE WHERE DESCRIZIONE='Nuova'");
  }
}

// Brought forward again as the frame does it, a window reads its lists again; the showing that
// loaded it reads them once.
TEST_F(CListTest, AWindowBroughtForwardAgainListsTheRowsAsTheyAreNow) {
  QMainWindow frame;
  auto *area = new QMdiArea(&frame);
  frame.setCentralWidget(area);
  frame.show();
  WindowRegistry &registry = WindowRegistry::instance();
  registry.setMdiArea(area);
  auto *win = new ListWindow;
  win->loadQuery = base;
  registry.registerWindow("Elenco", [win] { return win; });
  registry.registerWindow("Altra", [] { return new BareWindow; });
  int loads = 0;
  QObject::connect(win->list, &CList::AfterRefresh, [&] { ++loads; });
  registry.show("Elenco");
  EXPECT_EQ(loads, 1);
  win->list->setRecordID(2);
  win->details = 0;
  QCoreApplication::processEvents();
  registry.show("Altra");
  db.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('Nuova')");
  registry.show("Elenco");
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(win->list->count(), 6);
  EXPECT_EQ(win->list->RecordID(), 2);
  EXPECT_EQ(win->details, 1);  // the detail read again
  EXPECT_EQ(win->lastDetail, 2);
  registry.setMdiArea(nullptr);
}

TEST_F(CListTest, FailingQueryReachesTheCallerAndLeavesTheListEmpty) {
  CList &l = *w.list;
  l.setQuery(base);
  int refreshes = 0;
  QObject::connect(&l, &CList::AfterRefresh, [&] { ++refreshes; });
  EXPECT_THROW(l.setQuery("SELECT NIENTE FROM TABELLA_MANCANTE"), DAL::DbError);
  EXPECT_EQ(l.ListView()->model()->columnCount(), 0);
  EXPECT_EQ(l.count(), 0);
  EXPECT_EQ(l.RecordID(), 0);
  EXPECT_EQ(refreshes, 0);
  l.setQuery(base);
  EXPECT_EQ(refreshes, 1);
}

// A list longer than the rows a load reads at first: 700 categories after the five of the fixture,
// the longest description in row 650.
class LongListTest : public CListTest {
 protected:
  void SetUp() override {
    CListTest::SetUp();
    // The keys are handed out by the engine, in the order of i: 6 to 705 after the fixture's five.
    db.db().execScript(
        "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i+1 FROM n WHERE i<705) "
        "INSERT INTO CATEGORIE (DESCRIZIONE) SELECT CASE WHEN i=650 THEN "
        "'categoria dal nome molto più lungo di tutte le altre ' || i ELSE 'categoria ' || i END FROM n ORDER BY i");
    ASSERT_EQ(db.scalar("SELECT DESCRIZIONE FROM CATEGORIE WHERE CATEGORIE_ID=705").toString(), "categoria 705");
  }
  static constexpr int kRows = 705;
  const QString longBase = "SELECT CATEGORIE_ID AS ID,DESCRIZIONE,CATEGORIE_ID*2 AS DOPPIO FROM CATEGORIE";
  int shown() const { return w.list->ListView()->model()->rowCount(); }
  QStringList allTexts() const {  // what the view shows, row by row
    const QAbstractItemModel *m = w.list->ListView()->model();
    QStringList t;
    for (int r = 0; r < m->rowCount(); ++r) t << m->index(r, 0).data().toString() + "|" + m->index(r, 1).data().toString();
    return t;
  }
};

TEST_F(LongListTest, ALoadShowsTheFirstRowsAndTheViewAsksForMore) {
  CList &l = *w.list;
  l.setQuery(longBase);
  ASSERT_LT(shown(), kRows);
  EXPECT_GT(shown(), 0);
  QAbstractItemModel *m = l.ListView()->model();
  const int first = shown();
  ASSERT_TRUE(m->canFetchMore({}));
  m->fetchMore({});
  EXPECT_GT(shown(), first);
  while (m->canFetchMore({})) m->fetchMore({});
  EXPECT_EQ(shown(), kRows);
  EXPECT_EQ(m->index(kRows - 1, 0).data().toString(), "categoria 705");
  EXPECT_EQ(m->index(kRows - 1, 1).data().toString(), "1410");
}

TEST_F(LongListTest, WhatNeedsEveryRowReadsTheRest) {
  struct Case {
    const char *what;
    std::function<void(CList &, ListWindow &)> act;
  };
  const Case cases[] = {
      {"count", [](CList &l, ListWindow &) { EXPECT_EQ(l.count(), kRows); }},
      {"RecordID", [](CList &l, ListWindow &win) {
         l.setRecordID(650);
         EXPECT_EQ(win.lastDetail, 650);
         EXPECT_EQ(l.SelIndex(), 650);
       }},
      {"SelIndex", [](CList &l, ListWindow &) {
         l.setSelIndex(700);
         EXPECT_EQ(l.RecordID(), 700);
       }},
      {"IndexOf", [](CList &l, ListWindow &) { EXPECT_EQ(l.IndexOf(690), 690); }},
      {"ListItem", [](CList &l, ListWindow &) { EXPECT_EQ(l.ListItem(kRows).Text(), "categoria 705"); }},
      {"Items", [](CList &l, ListWindow &) { EXPECT_EQ(l.Items().size(), kRows); }},
      {"check all", [](CList &l, ListWindow &) {
         l.setCheckBox(true);
         l.setAllChecked(true);
         EXPECT_EQ(l.CheckedIds().size(), kRows);
         EXPECT_TRUE(l.UncheckedIds().isEmpty());
       }},
      {"CheckWhereFilled", [](CList &l, ListWindow &) {
         l.setCheckBox(true);
         l.CheckWhereFilled(1);
         EXPECT_EQ(l.CheckedIds().size(), kRows);
       }},
      {"header click", [](CList &l, ListWindow &) {
         l.ListView()->horizontalHeader()->sectionClicked(1);  // numbers sorted as texts
         EXPECT_EQ(l.ListItem(kRows).SubItems(1), "998");
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    w.list->setQuery(longBase);
    ASSERT_LT(shown(), kRows);
    c.act(*w.list, w);
    EXPECT_EQ(shown(), kRows);
  }
}

// The checklists tick by a column at each load: the rows read later get their ticks as they come,
// so the opening does not read them all for it.
// A record past the rows a reload reads at once is highlighted again as the rest comes in, not by
// reading the whole list in the reload.
TEST_F(LongListTest, AKeptRecordPastTheFirstRowsIsFoundAsTheRestComesIn) {
  CList &l = *w.list;
  l.setQuery(longBase);
  l.setRecordID(690);
  ASSERT_EQ(w.details, 1);
  l.RefreshKeepingRecord();
  EXPECT_LT(shown(), kRows);  // the reload read only its first rows
  EXPECT_EQ(w.details, 1);
  QAbstractItemModel *m = l.ListView()->model();
  while (m->canFetchMore({})) m->fetchMore({});
  QCoreApplication::processEvents();
  EXPECT_EQ(l.RecordID(), 690);
  EXPECT_EQ(w.details, 2);
  EXPECT_EQ(w.lastDetail, 690);
}

TEST_F(LongListTest, TicksByAFilledColumnComeWithTheRowsRead) {
  CList &l = *w.list;
  l.setCheckBox(true);
  l.setQuery("SELECT CATEGORIE_ID AS ID,DESCRIZIONE,IIF(CATEGORIE_ID>500,'  ',IIF(CATEGORIE_ID=3,NULL,'x')) AS SEGNO,"
             "CATEGORIE_ID AS NUMERO FROM CATEGORIE");
  const int first = shown();
  ASSERT_LT(first, 500);
  l.CheckWhereFilled(1);
  EXPECT_EQ(shown(), first);
  const QAbstractItemModel *m = l.ListView()->model();
  EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(m->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  l.ListItem(2).setChecked(false);  // by hand, before the rest comes
  l.ListItem(4).setChecked(false);
  QList<qint32> ticked;
  for (qint32 id = 1; id <= 500; ++id)
    if (id != 2 && id != 3 && id != 4) ticked << id;
  EXPECT_EQ(l.CheckedIds(), ticked);
  EXPECT_EQ(shown(), kRows);
  EXPECT_EQ(m->index(499, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(m->index(500, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(l.UncheckedIds().size(), kRows - ticked.size());
  // Other columns, or none: a further column out of the list ticks nothing.
  struct Case {
    int column;
    int ticked;
  };
  for (const Case &c : {Case{2, kRows}, Case{0, 0}, Case{3, 0}}) {
    SCOPED_TRACE(c.column);
    l.Refresh();
    l.CheckWhereFilled(c.column);
    EXPECT_EQ(l.CheckedIds().size(), c.ticked);
  }
  l.Refresh();  // a new load ticks nothing until asked again
  EXPECT_TRUE(l.CheckedIds().isEmpty());
}

// Rows coloured by their record (the desktop's overdue activities) take the colour as they are
// read: the opening reads no more rows for it.
TEST_F(LongListTest, ColoursByRecordComeWithTheRowsRead) {
  CList &l = *w.list;
  l.setQuery(longBase);
  const int first = shown();
  ASSERT_LT(first, 600);
  const QColor rosso(255, 0, 0);
  l.setForeColorOf({2, 600, 0, 9999}, rosso);
  l.ListItem(3).setForeColor(Qt::blue);
  l.setForeColorOf({3}, rosso);  // a row's own colour wins
  EXPECT_EQ(shown(), first);
  const QAbstractItemModel *m = l.ListView()->model();
  const auto fore = [m](int row, int column = 0) { return m->index(row, column).data(Qt::ForegroundRole); };
  EXPECT_EQ(fore(1).value<QColor>(), rosso);
  EXPECT_EQ(fore(1, 1).value<QColor>(), rosso);
  EXPECT_EQ(fore(2).value<QColor>(), QColor(Qt::blue));
  EXPECT_FALSE(fore(0).isValid());
  EXPECT_EQ(l.count(), kRows);
  EXPECT_EQ(fore(599).value<QColor>(), rosso);
  EXPECT_FALSE(fore(598).isValid());
  l.ListView()->horizontalHeader()->sectionClicked(0);  // sorted, the colour stays with its record
  EXPECT_EQ(l.ListItem(l.IndexOf(600)).Id(), 600);
  EXPECT_EQ(fore(l.IndexOf(600) - 1).value<QColor>(), rosso);
  l.Refresh();  // a new load colours nothing until asked again
  EXPECT_FALSE(fore(1).isValid());
}

TEST_F(LongListTest, RowsAndWidthsAreThoseOfReadingEveryRowAtOnce) {
  CList &l = *w.list;
  w.resize(500, 200);
  l.resize(500, 200);
  w.show();
  QCoreApplication::processEvents();  // the list at its size
  // Two text columns share the width in proportion to their longest texts.
  const QString textsBase = "SELECT CATEGORIE_ID AS ID,DESCRIZIONE,'cod ' & CATEGORIE_ID AS CODICE FROM CATEGORIE";
  // Ordered the other way, the longest values of both columns come in the first reading.
  l.setDefaultOrder("CATEGORIE_ID DESC");
  l.setQuery(textsBase);
  ASSERT_LT(shown(), kRows);
  l.count();
  const int wholeFirst = l.ListView()->columnWidth(0), wholeSecond = l.ListView()->columnWidth(1);
  l.setDefaultOrder("");
  l.setQuery(textsBase);
  const int partFirst = l.ListView()->columnWidth(0);
  EXPECT_LT(partFirst, wholeFirst);  // the long name is not read yet
  l.count();
  EXPECT_EQ(l.ListView()->columnWidth(0), wholeFirst);
  EXPECT_EQ(l.ListView()->columnWidth(1), wholeSecond);
  QStringList expected;
  for (DAL::Recordset rs = DAL::OpenRecordset(textsBase + " WHERE (1=1)"); !rs.Eof(); rs.MoveNext())
    expected << rs.Fields(1).toString() + "|" + rs.Fields(2).toString();
  EXPECT_EQ(allTexts(), expected);
}

TEST_F(LongListTest, TheRestIsReadFromTheTurnAfterTheFirstPaint) {
  w.show();
  QCoreApplication::processEvents();  // the window on screen
  CList &l = *w.list;
  l.setQuery(longBase);
  const int first = shown();
  ASSERT_LT(first, kRows);
  l.ListView()->viewport()->repaint();
  EXPECT_EQ(shown(), first);  // not while painting
  QCoreApplication::processEvents();
  EXPECT_GT(shown(), first);
  for (int turn = 0; turn < 10000 && shown() < kRows; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(shown(), kRows);
}

// Read after the first paint a slice at a time, the rest comes whole and in order, and what the
// user did meanwhile (a row chosen, ticks changed) stays as it was done.
TEST_F(LongListTest, TheRestReadInSlicesKeepsOrderSelectionAndTicks) {
  w.show();
  QCoreApplication::processEvents();
  CList &l = *w.list;
  l.setCheckBox(true);
  l.setDefaultOrder("CATEGORIE_ID");  // a server gives no order of its own
  l.setQuery(longBase);
  l.CheckWhereFilled(1);
  ASSERT_LT(shown(), kRows);
  QStringList expected;
  for (DAL::Recordset rs = DAL::OpenRecordset(l.query()); !rs.Eof(); rs.MoveNext())
    expected << rs.Fields(1).toString() + "|" + rs.Fields(2).toString();
  l.ListView()->viewport()->repaint();
  mouse(l.ListView()->viewport(), QEvent::MouseButtonPress, rowPoint(3));
  mouse(l.ListView()->viewport(), QEvent::MouseButtonRelease, rowPoint(3));
  ASSERT_EQ(w.lastDetail, 4);
  l.ListView()->model()->setData(l.ListView()->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
  for (int turn = 0; turn < 10000 && l.ListView()->model()->canFetchMore({}); ++turn)
    QCoreApplication::processEvents();
  EXPECT_EQ(allTexts(), expected);
  EXPECT_EQ(l.SelIndex(), 4);
  EXPECT_EQ(l.RecordID(), 4);
  EXPECT_EQ(w.details, 1);  // reading on chooses nothing
  const QList<qint32> unticked{2};
  EXPECT_EQ(l.UncheckedIds(), unticked);
  EXPECT_EQ(l.CheckedIds().size(), kRows - 1);
}

// Desk A leaves its list partly read; desk B writes; desk A saves: the save goes through and the
// list keeps what it showed.
TEST_F(LongListTest, APartlyReadListHoldsNoOtherWriteBack) {
  CList &l = *w.list;
  l.setQuery(longBase);
  ASSERT_LT(shown(), kRows);
  const QString firstShown = l.ListView()->model()->index(0, 0).data().toString();
  ASSERT_FALSE(db.anotherDesk().exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('di un altro')"));
  EXPECT_FALSE(DAL::ExecuteSQL("UPDATE CATEGORIE SET DESCRIZIONE='salvata' WHERE CATEGORIE_ID=1"));
  EXPECT_EQ(boxes.count(), 0);
  // The rest, read on (on the file the save has read it already).
  QElapsedTimer reading;
  reading.start();
  while (DAL::connection().readingCursors() && reading.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), kRows);
  EXPECT_EQ(l.ListView()->model()->index(0, 0).data().toString(), firstShown);
  EXPECT_EQ(l.count(), kRows);
  EXPECT_EQ(db.scalar("SELECT DESCRIZIONE FROM CATEGORIE WHERE CATEGORIE_ID=1").toString(), "salvata");
}

TEST_F(LongListTest, AFailureWhileReadingOnIsShownAndTheRowsReadStay) {
  CList &l = *w.list;
  // Row 400 holds no number: its conversion fails on either engine once the reading reaches it.
  l.setQuery("SELECT CATEGORIE_ID AS ID,DESCRIZIONE,CInt(IIF(CATEGORIE_ID=400,'x','1')) AS UNO FROM CATEGORIE");
  ASSERT_LT(shown(), 400);
  boxes.allowAny();
  EXPECT_EQ(l.count(), 399);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : ")) << boxes.last().text.toStdString();
  EXPECT_EQ(l.IndexOf(399), 399);
  EXPECT_EQ(boxes.count(), 1);  // told once
}

// ---------------------------------------------------------------------------------------------
// The lists' delegate paints what the style's item painting paints, pixel for pixel.

QImage painted(const QAbstractItemDelegate &d, const QStyleOptionViewItem &o, const QModelIndex &i) {
  QImage img(o.rect.size() + QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  p.translate(4 - o.rect.x(), 4 - o.rect.y());  // room for whatever strays outside the cell
  d.paint(&p, o, i);
  return img;
}

QImage grabbed(QWidget *w) {
  QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  w->render(&img);
  return img;
}

// A table view whose item options the test can read, as the view makes them for its cells.
class OptionView : public QTableView {
 public:
  QStyleOptionViewItem optionFor(const QModelIndex &i) {
    QStyleOptionViewItem o;
    initViewItemOption(&o);
    o.rect = visualRect(i);
    return o;
  }
};

struct FilledDelegate : TextDelegate {
  using TextDelegate::initStyleOption;
};

TEST(TextDelegate, CellsLookAsTheStylePaintsThem) {
  CList list;  // the lists' font
  OptionView view;
  view.setFont(list.font());
  view.setWordWrap(false);  // as the lists
  QStandardItemModel model(1, 1);
  view.setModel(&model);
  view.resize(600, 200);
  const QString longText = QString::fromUtf8("È uscita la circolare sulle nuove detrazioni: leggerla prima del 730.");
  struct Text {
    const char *name;
    QString text;
  };
  const Text texts[] = {
      {"short", "Rossi"},
      {"accented", QString::fromUtf8("Contabilità è più")},
      {"long, elided", longText},
      {"number", "1.234,50"},
      {"blanks around", "  a  "},
      {"empty", ""},
      {"tab", "a\tb"},
      {"two lines", QString("prima") + QChar::LineSeparator + "seconda"},
  };
  const int widths[] = {4, 30, 90, 600};
  struct State {
    const char *name;
    QStyle::State on, off;
  };
  const State states[] = {
      {"plain", {}, {}},
      {"selected", QStyle::State_Selected, {}},
      {"selected, focus", QStyle::State_Selected | QStyle::State_HasFocus, {}},
      {"selected, inactive", QStyle::State_Selected, QStyle::State_Active},
      {"focus", QStyle::State_HasFocus, {}},
      {"disabled", QStyle::State_Selected, QStyle::State_Enabled},
  };
  struct Look {
    const char *name;
    std::function<void(QStandardItem *)> set;
  };
  const Look looks[] = {
      {"as read", [](QStandardItem *) {}},
      {"bold",
       [](QStandardItem *it) {
         QFont f;
         f.setBold(true);
         it->setFont(f);
       }},
      {"coloured",
       [](QStandardItem *it) {
         it->setForeground(QColor(Qt::red));
         it->setBackground(QColor(Qt::yellow));
       }},
      {"right", [](QStandardItem *it) { it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
      {"centred", [](QStandardItem *it) { it->setTextAlignment(Qt::AlignCenter); }},
      {"ticked", [](QStandardItem *it) {
         it->setCheckable(true);
         it->setCheckState(Qt::Checked);
       }},
  };
  FilledDelegate fast, other;
  QStyledItemDelegate style;
  int plain = 0;
  for (const Look &look : looks)
    for (const Text &t : texts) {
      auto *item = new QStandardItem(t.text);
      look.set(item);
      model.setItem(0, 0, item);
      for (int width : widths) {
        view.setColumnWidth(0, width);
        const QModelIndex i = model.index(0, 0);
        for (const State &s : states) {
          SCOPED_TRACE(QString("%1 / %2 / %3 px / %4").arg(look.name, t.name).arg(width).arg(s.name).toStdString());
          QStyleOptionViewItem o = view.optionFor(i);
          // Each colour group its own colours, so that a wrong group shows.
          const QColor text[] = {Qt::black, Qt::darkGreen, Qt::darkGray};
          const QColor highlighted[] = {Qt::white, Qt::cyan, Qt::lightGray};
          const QColor highlight[] = {Qt::darkBlue, Qt::darkMagenta, Qt::darkCyan};
          for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const int k = g == QPalette::Active ? 0 : g == QPalette::Inactive ? 1 : 2;
            o.palette.setColor(g, QPalette::Text, text[k]);
            o.palette.setColor(g, QPalette::HighlightedText, highlighted[k]);
            o.palette.setColor(g, QPalette::Highlight, highlight[k]);
          }
          o.state |= s.on;
          o.state &= ~s.off;
          if (!(o.state & QStyle::State_Enabled)) o.palette.setCurrentColorGroup(QPalette::Disabled);
          QStyleOptionViewItem filled = o;
          fast.initStyleOption(&filled, i);
          if (TextDelegate::paintsPlainly(filled)) ++plain;
          const QImage reference = painted(style, o, i);
          EXPECT_TRUE(painted(fast, o, i) == reference);
          EXPECT_TRUE(painted(fast, o, i) == reference) << "painted again from what it kept";
          EXPECT_TRUE(painted(other, o, i) == reference) << "painted by another list from what the first kept";
        }
      }
    }
  EXPECT_GT(plain, 0);  // the short path was taken, not only the style's
}

TEST_F(CListTest, ListsPaintTheirRowsAsTheStyleDoes) {
  w.resize(400, 200);
  w.show();
  CList &l = *w.list;
  l.setQuery("SELECT 1 AS ID, 'Rossi' AS MITTENTE, '" +
             QString::fromUtf8("È uscita la circolare sulle nuove detrazioni: leggerla prima del 730 e poi ancora") +
             "' AS TESTO, 12.5 AS ORE UNION ALL SELECT 2, 'Bianchi', 'breve', 3 UNION ALL SELECT 3, '', NULL, 0");
  l.ListItem(2).setBold(true);
  l.ListItem(3).setForeColor(Qt::blue);
  l.setSelIndex(1);
  l.ListView()->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(qobject_cast<TextDelegate *>(l.ListView()->itemDelegate()));
  for (int width : {400, 160}) {
    SCOPED_TRACE(width);
    w.resize(width, 200);
    l.resize(width, 200);
    QCoreApplication::processEvents();
    const QImage fast = grabbed(l.ListView()->viewport());
    QStyledItemDelegate style;
    l.ListView()->setItemDelegate(&style);
    const QImage reference = grabbed(l.ListView()->viewport());
    l.ListView()->setItemDelegate(new TextDelegate(l.ListView()));
    EXPECT_TRUE(fast == reference);
  }
}

// The viewport's painted region, summed over its paint events.
struct PaintedRegion : QObject {
  QRegion region;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent *>(e)->region();
    return false;
  }
};

// A window opened over another deactivates it: its list paints again only what the change of
// state can alter, the whole of it where the palette has other colours for an inactive window.
TEST_F(LongListTest, AnotherWindowActivatedRepaintsOnlyWhatItsStateChanges) {
  w.show();
  CList &l = *w.list;
  l.setQuery(longBase);
  l.count();  // every row read: no repaint for them
  l.setSelIndex(2);
  QCoreApplication::processEvents();
  QWidget *viewport = l.ListView()->viewport();
  const QRect selected(0, l.ListView()->rowViewportPosition(1), viewport->width(), l.ListView()->rowHeight(1));
  struct Case {
    const char *what;
    bool otherInactiveColours;
  };
  for (const Case &c : {Case{"one palette", false}, Case{"inactive colours", true}}) {
    SCOPED_TRACE(c.what);
    if (c.otherInactiveColours) {
      QPalette p = l.ListView()->palette();
      p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::darkGreen);
      l.ListView()->setPalette(p);
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(l.ListView()->palette().isEqual(QPalette::Active, QPalette::Inactive), !c.otherInactiveColours);
    for (QEvent::Type type : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
      PaintedRegion painted;
      viewport->installEventFilter(&painted);
      QEvent e(type);
      QCoreApplication::sendEvent(l.ListView(), &e);
      QCoreApplication::processEvents();
      viewport->removeEventFilter(&painted);
      if (c.otherInactiveColours) {
        EXPECT_EQ(painted.region, QRegion(viewport->rect()));
      } else {
        EXPECT_TRUE(painted.region.contains(selected));
        EXPECT_EQ((painted.region - QRegion(selected)), QRegion()) << "rows other than the selected one";
      }
    }
  }
}

}  // namespace

#include "clist_test.moc"
