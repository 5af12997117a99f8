#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>
#include <stdexcept>

#include "agenda/attivitalistapopup.h"
#include "agenda/disponibilitasale.h"
#include "agenda_fixture.h"
#include "controls/clist.h"
#include "dal/literals.h"

namespace {

const QColor kGrigio(224, 224, 224), kGiallo(255, 255, 0), kRosso(255, 128, 128), kVerde(0, 192, 0);

// Two rooms, A and B; the window opened from its menu entry on March 2024.
class DisponibilitaSaleTest : public AgendaTest {
 protected:
  void SetUp() override {
    AgendaTest::SetUp();
    salaA = insert("INSERT INTO SALE_RIUNIONI (DESCRIZIONE) VALUES ('Sala A')");
    salaB = insert("INSERT INTO SALE_RIUNIONI (DESCRIZIONE) VALUES ('Sala B')");
  }
  Disponibilita_Sale *apri() { return openFromMenu<Disponibilita_Sale>("mnDispSale", "Disponibilita_Sale"); }
  void mostra(Disponibilita_Sale *w, int mese, const QString &anno = "2024") {
    w->Mese->setCurrentIndex(w->Mese->findData(mese));
    w->Anno->setText(anno);
    w->Refresh->click();
  }
  // An activity booked in a room; meeting 0 for none.
  qint32 inSala(qint32 sala, const QDate &day, const QString &durata, const QString &stato = "Pianificata",
                qint32 riunione = 0, qint32 employee = 0) {
    const qint32 id = activity("In sala", employee ? employee : op, day, stato, "9:00", durata);
    db.exec(
        QString(
            "UPDATE ACTIVITY SET SALE_RIUNIONI_ID=%1,RIUNIONI_ID=%2,TEMPO_STIMATO=%3 WHERE ACTIVITY_ID=%4")
            .arg(sala)
            .arg(riunione ? QString::number(riunione) : "NULL")
            .arg(durata.isEmpty() ? "NULL" : "'" + durata + "'")
            .arg(id));
    return id;
  }
  static QColor colore(const MonthGrid *g, int row, int day) { return g->colour(row, day); }
  static QStringList titoli(const Attivita_Lista_PopUp *lista) {
    QStringList t;
    for (const CListItem &item : lista->CList1->Items()) t << item.Text();
    t.sort();
    return t;
  }
  void lasciaAnno(Disponibilita_Sale *w) {
    QApplication::setActiveWindow(main);
    w->Anno->setFocus(Qt::MouseFocusReason);
    w->Mese->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
  }

  qint32 salaA = 0, salaB = 0;
};

TEST_F(DisponibilitaSaleTest, TheGridHasARowPerRoomAndADayColumnPerDayOfTheChosenMonth) {
  auto *w = apri();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Disponibilità Sale");
  EXPECT_EQ(w->Frame2->title(), "Disponibilità Sale ");
  EXPECT_EQ(w->Frame1->title(), "Legenda");
  EXPECT_EQ(w->Anno->text(), "2024");
  EXPECT_EQ(w->Mese->currentData().toInt(), 3);
  EXPECT_EQ(w->Mese->itemText(0), "Gennaio");
  MonthGrid *g = w->Frame2;
  EXPECT_EQ(g->text(0, 0), "Sale");
  EXPECT_EQ(g->text(1, 0), "Sala A");
  EXPECT_EQ(g->text(2, 0), "Sala B");
  EXPECT_EQ(g->days(), 31);

  const struct {
    int mese;
    const char *anno;
    int giorni;
  } mesi[] = {{2, "2024", 29}, {4, "2024", 30}, {2, "2023", 28}, {3, "2024", 31}};
  for (const auto &m : mesi) {
    SCOPED_TRACE(m.mese);
    mostra(w, m.mese, m.anno);
    ASSERT_EQ(g->days(), m.giorni);
    EXPECT_EQ(g->text(0, m.giorni), QString::number(m.giorni));
    EXPECT_EQ(g->date(m.giorni), QDate(QString(m.anno).toInt(), m.mese, m.giorni));
    EXPECT_FALSE(g->has(0, m.giorni + 1));
    EXPECT_FALSE(g->has(2, m.giorni + 1));
    EXPECT_FALSE(g->date(m.giorni + 1).isValid());
    // Nothing of the earlier build is drawn: past the month's last day the frame is bare.
    const QImage disegno = g->grab().toImage();
    const QColor fondo = disegno.pixelColor(g->rect(2, 1).center() + QPoint(0, 30));
    for (int r = 0; r <= 2; ++r) {
      const QPoint oltre = g->rect(r, m.giorni).center() + QPoint(g->rect(r, 2).x() - g->rect(r, 1).x(), 0);
      if (m.giorni < 31) EXPECT_EQ(disegno.pixelColor(oltre), fondo) << r;
      if (r) EXPECT_EQ(disegno.pixelColor(g->rect(r, m.giorni).center()), g->colour(r, m.giorni)) << r;
    }
  }
  // March after February: day 31 in its own column, row 2 below row 1.
  EXPECT_EQ(g->twips(0, 31), QRect(10020, 360, 255, 255));
  EXPECT_EQ(g->twips(2, 31), QRect(10020, 1060, 255, 255));
  EXPECT_EQ(g->twips(1, 1), QRect(1020, 710, 255, 255));
  EXPECT_EQ(g->twips(2, 0), QRect(120, 1060, 1215, 255));
  EXPECT_EQ(g->key(2), salaB);
  EXPECT_EQ(g->date(31), QDate(2024, 3, 31));

  // The rooms are those of the window's loading.
  insert("INSERT INTO SALE_RIUNIONI (DESCRIZIONE) VALUES ('Sala C')");
  mostra(w, 3);
  EXPECT_EQ(g->rows(), 2);
  EXPECT_EQ(boxes.count(), 0);
}

// A long room name gets the room it needs where the window is wide enough, the days moving right
// by as much; in a narrow window it is shortened before the first day, whole in its tip.
TEST_F(DisponibilitaSaleTest, ALongRoomNameGetsItsRoomWhenTheWindowIsWideEnough) {
  db.exec(QString("UPDATE SALE_RIUNIONI SET DESCRIZIONE='Sala Grande del Consiglio' WHERE SALE_RIUNIONI_ID=%1")
              .arg(salaA));
  auto *w = apri();
  ASSERT_TRUE(w);
  MonthGrid *g = w->Frame2;
  const QString intero = "Sala Grande del Consiglio";
  EXPECT_EQ(g->toolTip(1, 0), intero);
  const struct {
    const char *caso;
    int extra;  // pixels of the grid beyond its drawn width
    bool whole;
  } casi[] = {{"wide", 400, true}, {"narrow", 0, false}, {"wide again", 400, true}};
  for (const auto &c : casi) {
    SCOPED_TRACE(c.caso);
    QWidget *frame = w->parentWidget() ? w->parentWidget() : w;
    frame->resize(frame->width() - g->width() + g->minimumWidth() + c.extra, frame->height());
    QApplication::processEvents();
    ASSERT_GE(g->width(), g->minimumWidth() + c.extra);
    const QString nome = g->text(1, 0);
    const int larghezza = g->fontMetrics().horizontalAdvance(nome);
    EXPECT_EQ(nome == intero, c.whole) << nome.toStdString();
    EXPECT_GE(g->rect(1, 0).width(), larghezza);
    // The name ends before the first day's cell, and the last day stays inside the grid.
    EXPECT_LE(g->rect(1, 0).x() + larghezza, g->rect(1, 1).x());
    EXPECT_LE(g->rect(2, 31).right(), g->width());
    EXPECT_EQ(g->rect(0, 1).x(), g->rect(2, 1).x());
    // The whole name is the tip of the name as drawn.
    QHelpEvent tip(QEvent::ToolTip, g->rect(1, 0).topLeft() + QPoint(2, 2), g->mapToGlobal(g->rect(1, 0).topLeft()));
    QCoreApplication::sendEvent(g, &tip);
    EXPECT_EQ(QToolTip::text(), intero);
    QToolTip::hideText();
  }
  EXPECT_EQ(g->twips(1, 1), QRect(1020, 710, 255, 255));  // the drawn places stay
}

TEST_F(DisponibilitaSaleTest, WithNoRoomThereIsNeitherRowNorDayNumber) {
  db.exec("DELETE FROM SALE_RIUNIONI");
  auto *w = apri();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Frame2->rows(), 0);
  EXPECT_EQ(w->Frame2->days(), 0);
  EXPECT_EQ(w->Frame2->text(0, 0), "Sale");
  EXPECT_FALSE(w->Frame2->has(0, 1));
  EXPECT_TRUE(w->Refresh->isEnabled());
}

TEST_F(DisponibilitaSaleTest, ARoomsDayCountsItsEntriesAndEachMeetingOnce) {
  // A meeting of two hours with three participants, each with an entry in the room.
  const QDate riunione(2024, 3, 5);
  const qint32 r = insert(
      "INSERT INTO RIUNIONI (ARGOMENTO,DATA,ORA,DURATA_PREVISTA,SALE_RIUNIONI_ID) VALUES "
      "('Budget','2024-03-05','10:00','02:00'," +
      QString::number(salaA) + ")");
  for (qint32 e : employees) {
    inSala(salaA, riunione, "2:00", "Pianificata", r, e);
    db.exec(
        QString("INSERT INTO RIUNIONI_EMPLOYEE_RT (RIUNIONI_ID,EMPLOYEE_ID) VALUES (%1,%2)").arg(r).arg(e));
  }
  // A cancelled meeting: its row is gone, its entries cancelled.
  for (qint32 e : employees) inSala(salaA, QDate(2024, 3, 6), "2:00", "Annullata", 999, e);
  inSala(salaA, QDate(2024, 3, 7), "");  // no estimated time
  inSala(salaB, QDate(2024, 3, 4), "3:59");
  inSala(salaB, QDate(2024, 3, 5), "4:00");
  inSala(salaB, QDate(2024, 3, 6), "5:00");
  inSala(salaB, QDate(2024, 3, 6), "3:00");
  inSala(salaB, QDate(2024, 3, 7), "8:00", "Annullata");
  inSala(salaB, QDate(2024, 4, 7), "8:00");  // another month
  auto *w = apri();
  ASSERT_TRUE(w);
  const struct {
    const char *label;
    int row, day;
    QColor atteso;
  } cases[] = {
      {"meeting counted once", 1, 5, kGiallo},
      {"cancelled meeting", 1, 6, kGrigio},
      {"no estimated time", 1, 7, kGrigio},
      {"empty day", 1, 1, kGrigio},
      {"3:59", 2, 4, kGiallo},
      {"exactly 4:00", 2, 5, kRosso},
      {"5:00 + 3:00", 2, 6, kVerde},
      {"cancelled activity", 2, 7, kGrigio},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.label);
    EXPECT_EQ(colore(w->Frame2, k.row, k.day), k.atteso);
  }
  EXPECT_DOUBLE_EQ(Disponibilita_Sale::oreSala(salaA, riunione), 2.0);
  EXPECT_DOUBLE_EQ(Disponibilita_Sale::oreSala(salaB, QDate(2024, 3, 6)), 8.0);
  // The caption stays, and so does the button.
  EXPECT_EQ(w->Frame2->title(), "Disponibilità Sale ");
  EXPECT_TRUE(w->Refresh->isEnabled());
}

TEST_F(DisponibilitaSaleTest, ACellListsTheRoomsDayAndADayNumberTheWholeDay) {
  const QDate day(2024, 3, 12);
  inSala(salaA, day, "1:00");
  db.exec("UPDATE ACTIVITY SET TITOLO='A aperta'");
  db.exec(QString("UPDATE ACTIVITY SET TITOLO='A annullata' WHERE ACTIVITY_ID=%1")
              .arg(inSala(salaA, day, "1:00", "Annullata")));
  db.exec(QString("UPDATE ACTIVITY SET TITOLO='B' WHERE ACTIVITY_ID=%1").arg(inSala(salaB, day, "1:00")));
  activity("Fuori sala", employees[1], day);
  activity("Altro giorno", op, day.addDays(1));
  auto *w = apri();
  ASSERT_TRUE(w);

  const struct {
    const char *label;
    int row;  // 0: the day numbers
    int sala;
    QStringList titoli;
  } cases[] = {
      {"room A", 1, salaA, {"A aperta"}},
      {"room B", 2, salaB, {"B"}},
      {"day number", 0, 0, {"A annullata", "A aperta", "B", "Fuori sala"}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.label);
    ASSERT_TRUE(w->Frame2->has(k.row, 12));
    w->Frame2->click(k.row, 12);
    auto *lista =
        qobject_cast<Attivita_Lista_PopUp *>(WindowRegistry::instance().existing("Attivita_Lista_PopUp"));
    ASSERT_TRUE(lista && lista->isVisible());
    EXPECT_EQ(lista->Data, day);
    EXPECT_EQ(lista->Employee_Id, 0);
    EXPECT_EQ(lista->Sale_Riunioni_Id, k.sala);
    EXPECT_EQ(titoli(lista), k.titoli);
  }
}

TEST_F(DisponibilitaSaleTest, AYearIsCheckedOnLeavingItsBoxAndReadAsTheDataLayerCompletesIt) {
  inSala(salaA, QDate(2006, 2, 14), "4:00");
  auto *w = apri();
  ASSERT_TRUE(w);
  for (const char *anno : {"abc", ""}) {
    SCOPED_TRACE(anno);
    w->Anno->setText(anno);
    boxes.answer(Ui::Answer::Ok);
    lasciaAnno(w);
    expectBox("Anno non valido", "Errore Immissione Anno");
    EXPECT_TRUE(w->Anno->hasFocus());
  }
  // The grid shown stays until the year is corrected.
  w->Mese->setCurrentIndex(w->Mese->findData(2));
  w->Refresh->click();
  EXPECT_EQ(w->Frame2->days(), 31);

  mostra(w, 2, "06");
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(w->Frame2->days(), 28);
  EXPECT_EQ(w->Frame2->date(14), QDate(2006, 2, 14));
  EXPECT_EQ(colore(w->Frame2, 1, 14), kRosso);
}

// A grid rebuilt while shown: every new cell and day number is drawn at once, each cell over its
// row's name in its day's colour; an hours call that fails leaves drawn what was built.
TEST(MonthGridShown, ARebuiltGridDrawsEveryCellOverItsNameInItsColour) {
  QWidget finestra;
  auto *g = new MonthGrid("Sale", &finestra);
  finestra.resize(g->minimumSize() + QSize(20, 20));
  const QList<MonthGrid::Row> righe{{1, "Una sala dal nome lungo"}, {2, "B"}, {3, "C"}};
  const auto ore = [](qint32 key, const QDate &day) { return double((key + day.day()) % 10); };
  g->MakeTimeSheet(QDate(2024, 2, 1), righe, ore);
  finestra.show();
  for (int mese : {3, 4}) {
    SCOPED_TRACE(mese);
    g->ClearTimeSheet();
    g->MakeTimeSheet(QDate(2024, mese, 1), righe, ore);
    ASSERT_TRUE(g->isVisible());
    EXPECT_TRUE(g->findChildren<QWidget *>().isEmpty());  // drawn, not a widget each
    const QImage disegno = g->grab().toImage();
    for (int r = 1; r <= 3; ++r) {
      ASSERT_TRUE(g->has(r, 0));
      EXPECT_EQ(g->toolTip(r, 0), righe[r - 1].name);
      EXPECT_TRUE(g->rect(r, 0).intersects(g->rect(r, 1)));  // the first cell covers the name's end
      for (int d = 1; d <= g->days(); ++d) {
        ASSERT_TRUE(g->has(r, d)) << r << "/" << d;
        EXPECT_TRUE(g->has(0, d)) << d;
        const QColor atteso = MonthGrid::colore(ore(righe[r - 1].key, QDate(2024, mese, d)));
        EXPECT_EQ(g->colour(r, d), atteso) << r << "/" << d;
        EXPECT_EQ(disegno.pixelColor(g->rect(r, d).center()), atteso) << r << "/" << d;
        EXPECT_EQ(disegno.pixelColor(g->rect(r, d).topLeft()), atteso) << r << "/" << d;
      }
    }
  }
  g->ClearTimeSheet();
  EXPECT_THROW(g->MakeTimeSheet(QDate(2024, 5, 1), righe,
                                [](qint32 key, const QDate &) -> double {
                                  if (key == 2) throw std::runtime_error("guasto");
                                  return 1;
                                }),
               std::runtime_error);
  EXPECT_TRUE(g->isVisible());
  EXPECT_EQ(g->rows(), 2);
  EXPECT_EQ(g->days(), 31);
  EXPECT_FALSE(g->has(2, 1));
  EXPECT_EQ(g->grab().toImage().pixelColor(g->rect(1, 31).center()), MonthGrid::colore(1));
}

// A day number and a cell act as push buttons, by mouse and by keyboard: a press released over
// another place clicks nothing; the arrows move among the day numbers and cells, Space or Enter
// clicks the one the keyboard is on, and past an edge the keyboard stays.
TEST(MonthGridShown, DayNumbersAndCellsClickByMouseAndByKeyboard) {
  QWidget finestra;
  auto *g = new MonthGrid("Dipend.:", &finestra);
  finestra.resize(g->minimumSize() + QSize(20, 20));
  g->MakeTimeSheet(QDate(2024, 2, 1), {{7, "Rossi"}, {9, "Bianchi"}}, [](qint32, const QDate &) { return 0.0; });
  finestra.show();
  QStringList clic;
  QObject::connect(g, &MonthGrid::dayClicked, [&clic](const QDate &d) { clic << d.toString(Qt::ISODate); });
  QObject::connect(g, &MonthGrid::cellClicked,
                   [&clic](const QDate &d, qint32 k) { clic << QString("%1 %2").arg(d.toString(Qt::ISODate)).arg(k); });

  g->click(2, 29);
  g->click(0, 3);
  EXPECT_EQ(clic, QStringList({"2024-02-29 9", "2024-02-03"}));
  clic.clear();
  const auto mouse = [g](QEvent::Type tipo, const QPoint &dove) {
    QMouseEvent e(tipo, dove, g->mapToGlobal(dove), Qt::LeftButton,
                  tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g, &e);
  };
  mouse(QEvent::MouseButtonPress, g->rect(1, 5).center());
  mouse(QEvent::MouseMove, g->rect(1, 6).center());
  mouse(QEvent::MouseButtonRelease, g->rect(1, 6).center());
  mouse(QEvent::MouseButtonPress, g->rect(1, 0).topLeft() + QPoint(1, 1));  // a name is no button
  mouse(QEvent::MouseButtonRelease, g->rect(1, 0).topLeft() + QPoint(1, 1));
  EXPECT_TRUE(clic.isEmpty());

  const struct {
    const char *caso;
    QList<int> tasti;
    const char *atteso;
  } casi[] = {
      {"first day number", {Qt::Key_Space}, "2024-02-01"},
      {"down and right", {Qt::Key_Down, Qt::Key_Right, Qt::Key_Return}, "2024-02-02 7"},
      {"end of the row", {Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_Enter}, "2024-02-29 9"},
      {"past the edges", {Qt::Key_Up, Qt::Key_Left, Qt::Key_Space}, "2024-02-01"},
      {"past the last row", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Home, Qt::Key_Space}, "2024-02-01 9"},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.caso);
    g->setFocus();
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    for (int i = 0; i < 3; ++i) QCoreApplication::sendEvent(g, &home);
    QKeyEvent inizio(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(g, &inizio);
    clic.clear();
    for (int k : c.tasti) {
      QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
      QCoreApplication::sendEvent(g, &e);
    }
    EXPECT_EQ(clic, QStringList({c.atteso}));
  }
}

// Assistive tools see each day number and cell as a push button of its own, in rows from the
// day numbers down, named by its number or by its row's name and number, found by its place,
// pressed as a click.
TEST(MonthGridShown, AssistiveToolsSeeEachDayNumberAndCellAsAButton) {
  QWidget finestra;
  auto *g = new MonthGrid("Dipend.:", &finestra);
  finestra.resize(g->minimumSize() + QSize(20, 20));
  g->MakeTimeSheet(QDate(2024, 4, 1), {{7, "Rossi"}, {9, "Bianchi"}}, [](qint32, const QDate &) { return 0.0; });
  finestra.show();
  QStringList clic;
  QObject::connect(g, &MonthGrid::dayClicked, [&clic](const QDate &d) { clic << d.toString(Qt::ISODate); });
  QObject::connect(g, &MonthGrid::cellClicked,
                   [&clic](const QDate &d, qint32 k) { clic << QString("%1 %2").arg(d.toString(Qt::ISODate)).arg(k); });

  QAccessibleInterface *griglia = QAccessible::queryAccessibleInterface(g);
  ASSERT_TRUE(griglia);
  ASSERT_EQ(griglia->childCount(), 3 * 30);
  const struct {
    int index, row, day;
    const char *nome, *clic;
  } casi[] = {
      {0, 0, 1, "1", "2024-04-01"},
      {29, 0, 30, "30", "2024-04-30"},
      {30, 1, 1, "Rossi 1", "2024-04-01 7"},
      {30 + 30 + 11, 2, 12, "Bianchi 12", "2024-04-12 9"},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.nome);
    QAccessibleInterface *cella = griglia->child(c.index);
    ASSERT_TRUE(cella && cella->isValid());
    EXPECT_EQ(cella->role(), QAccessible::Button);
    EXPECT_EQ(cella->text(QAccessible::Name), c.nome);
    EXPECT_EQ(cella->parent(), griglia);
    EXPECT_EQ(griglia->indexOfChild(cella), c.index);
    EXPECT_EQ(griglia->child(c.index), cella);  // the same one each time
    const QRect dove(g->mapToGlobal(g->rect(c.row, c.day).topLeft()), g->rect(c.row, c.day).size());
    EXPECT_EQ(cella->rect(), dove);
    EXPECT_EQ(griglia->childAt(dove.center().x(), dove.center().y()), cella);
    clic.clear();
    ASSERT_TRUE(cella->actionInterface());
    cella->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clic, QStringList({c.clic}));
  }
  // A month of fewer days: the buttons past its end are gone.
  QAccessibleInterface *trentesimo = griglia->child(29);
  g->MakeTimeSheet(QDate(2024, 2, 1), {{7, "Rossi"}}, [](qint32, const QDate &) { return 0.0; });
  EXPECT_EQ(griglia->childCount(), 2 * 29);
  EXPECT_FALSE(trentesimo->isValid());
}

}  // namespace
