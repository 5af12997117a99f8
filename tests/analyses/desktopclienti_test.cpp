#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

#include "charttexts.h"
#include "dal/dal.h"
#include "dal/money.h"
#include "desktop_fixture.h"
#include "ui/program.h"

namespace {

class DesktopClientiTest : public DesktopTest {
 protected:
  // Opened with the figures, which come after the window's first paint.
  Desktop_Clienti *dashboard() {
    start();
    return figures(open<Desktop_Clienti>("Desktop_Clienti"));
  }
  static Desktop_Clienti *figures(Desktop_Clienti *w) {
    if (w) w->finishPending();
    return w;
  }
  // The two desktops open, each with a note being written: the operator's "Chiamare beta", the
  // client Beta's "Sollecitare il saldo", neither saved.
  void typeBothNotes(QPointer<Desktop_Clienti> &clienti, QPointer<VirtualDesktop> &desktop) {
    insert(QString("INSERT INTO APPUNTI (EMPLOYEE_ID,TESTO) VALUES (%1,'Chiamare')").arg(rossi));
    insert(QString("INSERT INTO APPUNTI (CLIENTI_ID,TESTO) VALUES (%1,'Sollecitare')").arg(beta));
    clienti = dashboard();
    desktop = qobject_cast<VirtualDesktop *>(WindowRegistry::instance().existing("VirtualDesktop"));
    if (!clienti || !desktop) return;
    bringForward(desktop);
    desktop->Appunti->setFocus(Qt::MouseFocusReason);
    desktop->Appunti->moveCursor(QTextCursor::End);
    typeInto(desktop->Appunti, " beta");
    bringForward(clienti);
    click(clienti->lstClienti, beta);
    clienti->AppuntiCliente->setFocus(Qt::MouseFocusReason);
    clienti->AppuntiCliente->moveCursor(QTextCursor::End);
    typeInto(clienti->AppuntiCliente, " il saldo");
  }
  // A time report of the client: time spent as "H:MM", its cost, billable or not.
  qint32 rapportino(qint32 clienteId, const QDate &giorno, const QString &tempo, double importo = 0,
                    bool daFatturare = true, const QString &pratica = "NULL") {
    return insert(
        QString("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,RAPPORTINI_VOCI_ID,"
                "TEMPO_IMPIEGATO,IMPORTO,DA_FATTURARE,PRATICHE_ID) VALUES (%1,%2,%3,%4,'%5',%6,%7,%8)")
            .arg(DAL::SqlDate(giorno))
            .arg(rossi)
            .arg(clienteId)
            .arg(voce())
            .arg(tempo)
            .arg(importo)
            .arg(daFatturare ? -1 : 0)
            .arg(pratica));
  }
  qint32 voce() {
    if (!voce_)
      voce_ = insert("INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,TIPO) VALUES ('Consulenza','Prestazione')");
    return voce_;
  }
  static QString figure(const Desktop_Clienti *w, int k) { return w->Label4[k]->text(); }
  static QString share(const Desktop_Clienti *w, int k) { return w->Label5[k]->text(); }
  void leaveYear(Desktop_Clienti *w, const QString &anno) {
    w->Anno->setText(anno);
    w->Anno->setFocus(Qt::MouseFocusReason);
    w->Ragione_Soc->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
  }

 private:
  qint32 voce_ = 0;
};

TEST_F(DesktopClientiTest, FiguresOfTheYearSetTheClientBesideTheOffice) {
  const QDate marzo(2024, 3, 5);
  attivita(rossi, "Appuntamento", "'Pianificata'", marzo, "NULL", alfa);
  for (int i = 0; i < 3; ++i) attivita(rossi, "Appuntamento", "'Eseguita'", marzo, "NULL", beta);
  attivita(rossi, "Appuntamento", "'Pianificata'", QDate(2023, 12, 31), "NULL", alfa);  // another year
  attivita(rossi, "Telefonata", "'Pianificata'", marzo, "NULL", alfa);
  attivita(rossi, "Telefonata", "'Pianificata'", marzo, "NULL", beta);
  attivita(rossi, "Telefonata", "'Pianificata'", marzo);
  rapportino(alfa, marzo, "1:20");
  rapportino(alfa, marzo, "0:45");
  rapportino(beta, marzo, "3:00");

  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Desktop Clienti");
  EXPECT_EQ(w->Anno->text(), "2024");
  EXPECT_EQ(recordButtons(), "10000");
  // No client chosen: no client row looks chosen, and every figure of the client is 0, its hours
  // too (the office's hours are no client's).
  shot(QStringLiteral("desktop-clienti-nessun-cliente"));
  EXPECT_EQ(w->lstClienti->SelIndex(), -1);
  EXPECT_EQ(w->NomeCliente->text(), "");
  EXPECT_EQ(figure(w, 6), "0");
  EXPECT_EQ(share(w, 0), "0%");
  EXPECT_EQ(figure(w, 8), "0");
  EXPECT_EQ(share(w, 1), "0%");
  EXPECT_EQ(figure(w, 9), "5,08");
  EXPECT_EQ(figure(w, 10), "0");
  EXPECT_EQ(share(w, 2), "0%");
  EXPECT_EQ(w->TotPratiche->text(), "0");
  EXPECT_EQ(w->PratichePrev->text(), "0");
  EXPECT_EQ(w->PraticheCosto->text(), "0");
  EXPECT_TRUE(w->GetGraphData().etichette[0].isEmpty());

  click(w->lstClienti, alfa);
  EXPECT_EQ(w->NomeCliente->text(), "Alfa Srl");
  EXPECT_EQ(w->Label4[0]->text(), "Tot Att. Cliente:");
  EXPECT_EQ(figure(w, 6), "1");
  EXPECT_EQ(figure(w, 7), "4");
  EXPECT_EQ(share(w, 0), "25%");
  EXPECT_EQ(figure(w, 8), "2,08");
  EXPECT_EQ(figure(w, 9), "5,08");
  EXPECT_EQ(share(w, 1), "40,94%");
  EXPECT_EQ(figure(w, 10), "1");
  EXPECT_EQ(figure(w, 11), "3");
  EXPECT_EQ(share(w, 2), "33,33%");
  EXPECT_EQ(ids(w->lstAttivita).size(), 1);
  EXPECT_EQ(ids(w->LstRapportini).size(), 2);
  EXPECT_EQ(boxes.count(), 0);
}

// The office's figures come after the window's first paint, at every activation and refresh, with
// the work recorded up to then: whether the window is shown later or refreshed by a click.
TEST_F(DesktopClientiTest, TheOfficesFiguresAreReadAgainAtALaterRefresh) {
  const QDate marzo(2024, 3, 5);
  rapportino(alfa, marzo, "1:00");
  attivita(rossi, "Appuntamento", "'Pianificata'", marzo, "NULL", alfa);
  start();
  // Loaded by another window, shown afterwards.
  auto *caricata = qobject_cast<Desktop_Clienti *>(WindowRegistry::instance().open("Desktop_Clienti"));
  ASSERT_TRUE(caricata);
  caricata->Load();
  rapportino(beta, marzo, "0:30");
  QCoreApplication::processEvents();
  Desktop_Clienti *w = open<Desktop_Clienti>("Desktop_Clienti");
  ASSERT_EQ(w, caricata);
  const QString prima = figure(w, 9);
  QElapsedTimer atteso;
  atteso.start();
  while (w->isPending() && atteso.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_NE(prima, "1,5");  // not before the first paint
  EXPECT_EQ(figure(w, 7), "1");
  EXPECT_EQ(figure(w, 9), "1,5");

  rapportino(beta, marzo, "2:00");
  attivita(rossi, "Appuntamento", "'Pianificata'", marzo, "NULL", beta);
  QCoreApplication::processEvents();
  click(w->lstClienti, alfa);
  EXPECT_EQ(figure(w, 7), "2");
  EXPECT_EQ(figure(w, 8), "1");
  EXPECT_EQ(figure(w, 9), "3,5");
  EXPECT_EQ(share(w, 1), "28,57%");
  EXPECT_EQ(boxes.count(), 0);
}

// The office's hours are counted per distinct time: the same figure as the reports grouped by
// their time, whatever the times, the empty ones and the days at the year's two ends.
TEST_F(DesktopClientiTest, TheOfficesHoursCountedPerTimeMatchTheReportsGroupedByTime) {
  const struct {
    QDate giorno;
    const char *tempo;
    int volte;
  } rapportini[] = {
      {QDate(2023, 12, 31), "5:00", 2}, {QDate(2024, 1, 1), "0:20", 3},  {QDate(2024, 1, 1), "1:15", 1},
      {QDate(2024, 6, 30), "0:20", 4},  {QDate(2024, 6, 30), "3:59", 2}, {QDate(2024, 7, 2), "0:00", 1},
      {QDate(2024, 12, 31), "0:05", 5}, {QDate(2024, 12, 31), "8:10", 1}, {QDate(2025, 1, 1), "2:00", 3},
  };
  for (const auto &r : rapportini)
    for (int i = 0; i < r.volte; ++i) rapportino(i % 2 ? alfa : beta, r.giorno, r.tempo);
  insert(QString("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,RAPPORTINI_VOCI_ID) "
                 "VALUES (%1,%2,%3,%4)")
             .arg(DAL::SqlDate(QDate(2024, 5, 5)))
             .arg(rossi)
             .arg(alfa)
             .arg(voce()));  // no time at all

  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  const double raggruppate = DAL::SommaOre(
      "TEMPO_IMPIEGATO", "FROM RAPPORTINI WHERE DATA_CREAZIONE>=" + DAL::SqlDate(QDate(2024, 1, 1)) +
                             " AND DATA_CREAZIONE<=" + DAL::SqlDate(QDate(2024, 12, 31)));
  EXPECT_DOUBLE_EQ(raggruppate, 3 * 0.33 + 1.25 + 4 * 0.33 + 2 * 3.98 + 5 * 0.08 + 8.17);
  EXPECT_DOUBLE_EQ(w->GetTotaliStudio()[1].toDouble(), Money::roundTo(raggruppate, 2));
  EXPECT_EQ(figure(w, 9), "20,09");
  EXPECT_EQ(boxes.count(), 0);
}

// The office's hours from the distinct times found one by one in the index: the same figure as
// the year's reports grouped by their time, for a year without reports, reports with no time,
// times only in other years, seconds, the year's two ends, and more distinct times than are
// looked up one by one.
TEST_F(DesktopClientiTest, TheOfficesHoursFromTheIndexsTimesMatchTheYearsReportsGroupedByTime) {
  struct Rapportino {
    QDate giorno;
    QString tempo;  // empty: no time
  };
  QList<Rapportino> molti;
  for (int m = 0; m < 70; ++m)
    molti.append({QDate(2024, 1 + m % 12, 1 + m % 28), QString("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QChar('0'))});
  molti.append({QDate(2023, 5, 5), "9:59"});
  const struct {
    const char *caso;
    QList<Rapportino> rapportini;
  } casi[] = {
      {"no report", {}},
      {"no time", {{QDate(2024, 3, 3), ""}, {QDate(2024, 4, 4), ""}}},
      {"other years only", {{QDate(2023, 12, 31), "1:00"}, {QDate(2025, 1, 1), "2:00"}}},
      {"the year's ends",
       {{QDate(2023, 12, 31), "1:00"}, {QDate(2024, 1, 1), "0:20"}, {QDate(2024, 12, 31), "0:20"},
        {QDate(2024, 12, 31), "7:45"}, {QDate(2025, 1, 1), "7:45"}, {QDate(2024, 6, 6), ""}}},
      {"a time only in another year", {{QDate(2022, 2, 2), "0:01"}, {QDate(2024, 2, 2), "0:02"}}},
      {"seconds", {{QDate(2024, 2, 2), "1:00:30"}, {QDate(2024, 2, 3), "1:00"}, {QDate(2024, 2, 4), "0:59:59"}}},
      {"many distinct times", molti},
  };
  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  for (const auto &c : casi) {
    SCOPED_TRACE(c.caso);
    DAL::ExecuteSQL("DELETE FROM RAPPORTINI");
    int n = 0;
    for (const Rapportino &r : c.rapportini) {
      if (r.tempo.isEmpty())
        insert(QString("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,RAPPORTINI_VOCI_ID) "
                       "VALUES (%1,%2,%3,%4)")
                   .arg(DAL::SqlDate(r.giorno))
                   .arg(rossi)
                   .arg(alfa)
                   .arg(voce()));
      else
        rapportino(++n % 2 ? alfa : beta, r.giorno, r.tempo);
    }
    const double raggruppate = DAL::SommaOre(
        "TEMPO_IMPIEGATO", "FROM RAPPORTINI WHERE DATA_CREAZIONE>=" + DAL::SqlDate(QDate(2024, 1, 1)) +
                               " AND DATA_CREAZIONE<=" + DAL::SqlDate(QDate(2024, 12, 31)));
    EXPECT_DOUBLE_EQ(w->GetTotaliStudio()[1].toDouble(), Money::roundTo(raggruppate, 2));
  }
  EXPECT_EQ(boxes.count(), 0);
}

// The activities and the calls of the year are counted in one pass: the same figures as a count
// of each, for the office and for a client, with the year's two ends, an activity of no type and
// a year without any.
TEST_F(DesktopClientiTest, ActivitiesAndCallsCountedTogetherMatchACountOfEach) {
  const struct {
    const char *tipo;  // SQL: a text, or NULL
    QDate giorno;
    qint32 cliente;
  } attivita[] = {
      {"'Appuntamento'", QDate(2023, 12, 31), alfa}, {"'Appuntamento'", QDate(2024, 1, 1), alfa},
      {"'Telefonata'", QDate(2024, 1, 1), alfa},     {"'Telefonata'", QDate(2024, 12, 31), beta},
      {"'Riunione'", QDate(2024, 12, 31), beta},     {"NULL", QDate(2024, 6, 6), alfa},
      {"'Telefonata'", QDate(2025, 1, 1), alfa},     {"'Appuntamento'", QDate(2024, 7, 7), 0},
  };
  for (const auto &a : attivita)
    insert(QString("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,DATA_PIANIFICATA,CLIENTI_ID) "
                   "VALUES ('X',%1,'Pianificata',%2,%3,%4)")
               .arg(QString::fromLatin1(a.tipo))
               .arg(rossi)
               .arg(DAL::SqlDate(a.giorno), a.cliente ? QString::number(a.cliente) : QString("NULL")));
  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  const auto conta = [&](const QString &tipo, const QString &condizione) {
    return scalar("SELECT COUNT(*) FROM ACTIVITY WHERE DATA_PIANIFICATA>=" + DAL::SqlDate(QDate(2024, 1, 1)) +
                  " AND DATA_PIANIFICATA<=" + DAL::SqlDate(QDate(2024, 12, 31)) + " AND TIPO" + tipo + condizione)
        .toLongLong();
  };
  const struct {
    const char *chi;
    QVariantList totali;
    QString condizione;
    qint64 attivita, telefonate;
  } casi[] = {
      {"the office", w->GetTotaliStudio(), "", 3, 2},
      {"Alfa", w->GetTotaliCliente(alfa), QString(" AND CLIENTI_ID=%1").arg(alfa), 1, 1},
      {"Beta", w->GetTotaliCliente(beta), QString(" AND CLIENTI_ID=%1").arg(beta), 1, 1},
      {"a client without any", w->GetTotaliCliente(beta + 1000), QString(" AND CLIENTI_ID=%1").arg(beta + 1000), 0, 0},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.chi);
    EXPECT_EQ(c.totali[0].toLongLong(), conta("<>'Telefonata'", c.condizione));
    EXPECT_EQ(c.totali[2].toLongLong(), conta("='Telefonata'", c.condizione));
    EXPECT_EQ(c.totali[0].toLongLong(), c.attivita);
    EXPECT_EQ(c.totali[2].toLongLong(), c.telefonate);
  }
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DesktopClientiTest, SharesAreRoundedAndAZeroTotalGivesZero) {
  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  struct Case {
    double value, total;
    const char *text;
  } const cases[] = {{1, 4, "25%"}, {1, 3, "33,33%"}, {2, 3, "66,67%"},
                     {0, 0, "0%"},  {5, 0, "0%"},     {7, 7, "100%"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(w->FormatPer(c.value, c.total), c.text);
  }
}

TEST_F(DesktopClientiTest, CasesCountEveryYearWhileTheListShowsTheYearsOpenOnes) {
  const auto pratica = [&](const char *stato, const QDate &apertura, double valore) {
    return insert(QString("INSERT INTO PRATICHE (NOME,CLIENTI_ID,RESPONSABILE,STATO,DATA_APERTURA,"
                          "VALORE_PREVENTIVATO) VALUES ('Pratica',%1,%2,'%3',%4,%5)")
                      .arg(alfa)
                      .arg(rossi)
                      .arg(stato, DAL::SqlDate(apertura))
                      .arg(valore));
  };
  const qint32 eseguita = pratica("Eseguita", QDate(2023, 5, 1), 1000);
  const qint32 sospesa = pratica("Sospesa", QDate(2024, 2, 1), 500);
  const qint32 inCorso = pratica("In Corso", QDate(2024, 2, 1), 250.5);
  rapportino(alfa, QDate(2023, 6, 1), "1:00", 40, true, QString::number(eseguita));
  rapportino(alfa, QDate(2024, 12, 31), "2:00", 60, true, QString::number(inCorso));
  rapportino(alfa, QDate(2024, 3, 1), "1:00", 99, true, QString::number(sospesa));
  rapportino(alfa, QDate(2025, 1, 1), "4:00", 10);

  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  click(w->lstClienti, alfa);
  EXPECT_EQ(w->TotPratiche->text(), "2");
  EXPECT_EQ(w->PratichePrev->text(), "1250,5");
  EXPECT_EQ(w->PraticheCosto->text(), "100");
  EXPECT_EQ(ids(w->lstPratiche), QList<qint32>{inCorso});
  // 31 December belongs to the year, 1 January of the next does not.
  EXPECT_EQ(ids(w->LstRapportini).size(), 2);
  EXPECT_EQ(figure(w, 8), "3");
}

TEST_F(DesktopClientiTest, TheChartSetsFeeAndBillableReportsAgainstOtherCostsAndFixedCosts) {
  db.exec("INSERT INTO COSTI (DESCRIZIONE,COSTO) VALUES ('Affitto',3000)");
  db.exec("INSERT INTO COSTI (DESCRIZIONE,COSTO) VALUES ('Utenze',650)");
  const QDate giorno(2023, 6, 1);
  rapportino(alfa, giorno, "12:30", 100);
  rapportino(alfa, giorno, "12:30", 50);
  for (const char *tempo : {"23:00", "23:00", "23:00", "6:00"}) rapportino(beta, giorno, tempo, 10, false);
  rapportino(alfa, QDate(2024, 1, 1), "1:00", 70);  // the next year

  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  leaveYear(w, "2023");
  click(w->lstClienti, alfa);
  const Desktop_Clienti::GraphData g = w->GetGraphData();
  EXPECT_EQ(g.etichette[0], "Forfait:0");
  EXPECT_EQ(g.etichette[1], "Rapportini da Fatturare:150");
  EXPECT_EQ(g.etichette[2], "Costo Totale:0");
  EXPECT_EQ(g.etichette[3], "Costo fisso Cliente:912,5");
  EXPECT_DOUBLE_EQ(g.valori[3], 912.5);

  // Two stacked bars: fee and billable reports, then fixed costs and other reports.
  const Charts::Bars barre = w->Rendita->shownBars();
  EXPECT_TRUE(barre.stacked);
  QStringList etichette;
  for (const Charts::BarSet &set : barre.sets) etichette << set.name;
  EXPECT_EQ(etichette, (QStringList{"Forfait:0", "Rapportini da Fatturare:150", "Costo fisso Cliente:912,5",
                                    "Costo Totale:0"}));
  ASSERT_EQ(barre.sets.size(), 4);
  EXPECT_EQ(barre.sets[1].values, (QList<double>{150, 0}));
  EXPECT_EQ(barre.sets[2].values, (QList<double>{0, 912.5}));
  EXPECT_EQ(boxes.count(), 0);
}

// Before a client is chosen the chart has nothing to name: no legend entry, and the axis numbers
// written as the office writes them.
TEST_F(DesktopClientiTest, TheChartBeforeAChoiceShowsNoNamelessEntriesAndItalianNumbers) {
  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  leaveYear(w, "2023");  // draws the chart of no client
  const ChartTexts shown(w->Rendita);
  EXPECT_TRUE(shown.legend.isEmpty()) << shown.legend.join('|').toStdString();
  ASSERT_FALSE(shown.drawn.isEmpty());
  for (const QString &t : shown.drawn) EXPECT_FALSE(t.contains('.')) << t.toStdString();
  EXPECT_TRUE(shown.drawn.contains("0,2") || shown.drawn.contains("0,20")) << shown.drawn.join('|').toStdString();
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DesktopClientiTest, AYearIsCheckedOnLeavingAndTwoDigitsComplete) {
  attivita(rossi, "Appuntamento", "'Eseguita'", QDate(2006, 4, 1), "NULL", alfa);
  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  click(w->lstClienti, alfa);
  EXPECT_EQ(figure(w, 6), "0");
  for (const char *anno : {"20x4", ""}) {
    SCOPED_TRACE(anno);
    boxes.answer(Ui::Answer::Ok);
    leaveYear(w, anno);
    expectBox("Anno non valido", "Errore Immissione Anno", Ui::Icon::Critical);
    EXPECT_TRUE(w->Anno->hasFocus());
  }
  leaveYear(w, "06");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(figure(w, 6), "1");
  EXPECT_EQ(figure(w, 7), "1");
  EXPECT_EQ(ids(w->lstAttivita).size(), 1);
}

TEST_F(DesktopClientiTest, TheClientsNoteNeedsAClientAndKeepsOneRow) {
  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  w->AppuntiCliente->setPlainText("Nota");
  boxes.answer(Ui::Answer::Ok);
  w->Command1->click();
  expectBox("Selezionare un cliente", "Appunti", Ui::Icon::Exclamation);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM APPUNTI").toInt(), 0);

  click(w->lstClienti, beta);
  for (const char *testo : {"Prima nota", "Seconda l'anno"}) {
    SCOPED_TRACE(testo);
    w->AppuntiCliente->setPlainText(testo);
    boxes.answer(Ui::Answer::Ok);
    w->Command1->click();
    expectBox("Appunti Salvati", "Conferma Salvataggio", Ui::Icon::Exclamation);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM APPUNTI").toInt(), 1);
    EXPECT_EQ(scalar("SELECT TESTO FROM APPUNTI WHERE CLIENTI_ID=" + QString::number(beta)).toString(),
              testo);
  }
  EXPECT_TRUE(scalar("SELECT EMPLOYEE_ID FROM APPUNTI").isNull());
  // A write that fails says so, and nothing says it was saved.
  db.refuseWrites("UPDATE", "APPUNTI", "bloccato");
  w->AppuntiCliente->setPlainText("Terza");
  boxes.answer(Ui::Answer::Ok);
  w->Command1->click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  boxes.clear();
  EXPECT_EQ(w->AppuntiCliente->toPlainText(), "Terza");
  db.allowWrites();
  click(w->lstClienti, alfa);
  EXPECT_TRUE(w->AppuntiCliente->toPlainText().isEmpty());
  click(w->lstClienti, beta);
  EXPECT_EQ(w->AppuntiCliente->toPlainText(), "Seconda l'anno");

  // Opened again, the dashboard starts with no client.
  w->close();
  w = open<Desktop_Clienti>("Desktop_Clienti");
  EXPECT_EQ(w->clienteId(), 0);
  EXPECT_TRUE(w->AppuntiCliente->toPlainText().isEmpty());
}

// The client's note being written stays when the dashboard comes forward again, though it reads
// its lists and the note each time; "Salva" stores what was typed.
TEST_F(DesktopClientiTest, TheClientsNoteBeingWrittenSurvivesAnotherWindow) {
  insert(QString("INSERT INTO APPUNTI (CLIENTI_ID,TESTO) VALUES (%1,'Sollecitare')").arg(beta));
  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  click(w->lstClienti, beta);
  ASSERT_EQ(w->AppuntiCliente->toPlainText(), "Sollecitare");
  w->AppuntiCliente->setFocus(Qt::MouseFocusReason);
  w->AppuntiCliente->moveCursor(QTextCursor::End);
  typeInto(w->AppuntiCliente, " il saldo");
  bringForward(WindowRegistry::instance().existing("VirtualDesktop"));
  bringForward(w);
  EXPECT_EQ(w->AppuntiCliente->toPlainText(), "Sollecitare il saldo");
  boxes.answer(Ui::Answer::Ok);
  w->Command1->click();
  expectBox("Appunti Salvati", "Conferma Salvataggio", Ui::Icon::Exclamation);
  EXPECT_EQ(scalar("SELECT TESTO FROM APPUNTI WHERE CLIENTI_ID=" + QString::number(beta)).toString(),
            "Sollecitare il saldo");
}

// Two desks on one client's note: the one whose box still holds the note as it read it is told
// that the other changed it, never "Appunti Salvati"; "Sì" shows the stored note, and the note
// saved then keeps both. A click on another client asks before the typing goes.
TEST_F(DesktopClientiTest, ANoteChangedAtAnotherDeskIsNeverOverwrittenUnseen) {
  const QString lasciare = "Gli appunti non salvati andranno persi. Passare comunque a un altro cliente?";
  insert(QString("INSERT INTO APPUNTI (CLIENTI_ID,TESTO) VALUES (%1,'Sollecitare')").arg(beta));
  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  click(w->lstClienti, beta);
  w->AppuntiCliente->setFocus(Qt::MouseFocusReason);
  w->AppuntiCliente->moveCursor(QTextCursor::End);
  typeInto(w->AppuntiCliente, " il saldo");
  ASSERT_FALSE(db.anotherDesk().exec(
      QString("UPDATE APPUNTI SET TESTO='Sollecitare e fatturare' WHERE CLIENTI_ID=%1").arg(beta)));
  const QString stored = "SELECT TESTO FROM APPUNTI WHERE CLIENTI_ID=" + QString::number(beta);

  boxes.answer(Ui::Answer::No);
  w->Command1->click();
  expectRecordChangedBox("");
  EXPECT_EQ(w->AppuntiCliente->toPlainText(), "Sollecitare il saldo");
  EXPECT_EQ(scalar(stored).toString(), "Sollecitare e fatturare");

  boxes.answer(Ui::Answer::Yes);
  w->Command1->click();
  expectRecordChangedBox("");
  EXPECT_EQ(w->AppuntiCliente->toPlainText(), "Sollecitare e fatturare");

  w->AppuntiCliente->moveCursor(QTextCursor::End);
  typeInto(w->AppuntiCliente, " il saldo");
  boxes.answer(Ui::Answer::Ok);
  w->Command1->click();
  expectBox("Appunti Salvati", "Conferma Salvataggio", Ui::Icon::Exclamation);
  EXPECT_EQ(scalar(stored).toString(), "Sollecitare e fatturare il saldo");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM APPUNTI").toInt(), 1);

  // A client with no note yet, given one at the other desk meanwhile: the same.
  click(w->lstClienti, alfa);
  ASSERT_TRUE(w->AppuntiCliente->toPlainText().isEmpty());
  w->AppuntiCliente->setFocus(Qt::MouseFocusReason);
  typeInto(w->AppuntiCliente, "Chiamare");
  ASSERT_FALSE(db.anotherDesk().exec(
      QString("INSERT INTO APPUNTI (CLIENTI_ID,TESTO) VALUES (%1,'Inviare il bilancio')").arg(alfa)));
  boxes.answer(Ui::Answer::No);
  w->Command1->click();
  expectRecordChangedBox("");
  EXPECT_EQ(scalar("SELECT TESTO FROM APPUNTI WHERE CLIENTI_ID=" + QString::number(alfa)).toString(),
            "Inviare il bilancio");

  // Another client: asked first; "No" stays on this one with what was typed.
  boxes.answer(Ui::Answer::No);
  click(w->lstClienti, beta);
  expectBox(lasciare, "Desktop Clienti", Ui::Icon::Question);
  EXPECT_EQ(w->clienteId(), alfa);
  EXPECT_EQ(w->AppuntiCliente->toPlainText(), "Chiamare");
  boxes.answer(Ui::Answer::Yes);
  click(w->lstClienti, beta);
  expectBox(lasciare, "Desktop Clienti", Ui::Icon::Question);
  EXPECT_EQ(w->clienteId(), beta);
  EXPECT_EQ(w->AppuntiCliente->toPlainText(), "Sollecitare e fatturare il saldo");
}

// The close box asks before a note being written goes, as a click on another client does: "No"
// keeps the dashboard open with the typing, which "Salva" then stores; "Sì" closes it unsaved.
TEST_F(DesktopClientiTest, TheCloseBoxAsksBeforeDroppingTheClientsNote) {
  const QString chiudere = "Gli appunti non salvati andranno persi. Chiudere comunque la finestra?";
  insert(QString("INSERT INTO APPUNTI (CLIENTI_ID,TESTO) VALUES (%1,'Sollecitare')").arg(beta));
  const QString stored = "SELECT TESTO FROM APPUNTI WHERE CLIENTI_ID=" + QString::number(beta);
  QPointer<Desktop_Clienti> w = dashboard();
  ASSERT_TRUE(w);
  click(w->lstClienti, beta);
  w->AppuntiCliente->setFocus(Qt::MouseFocusReason);
  w->AppuntiCliente->moveCursor(QTextCursor::End);
  typeInto(w->AppuntiCliente, " il saldo");

  boxes.answer(Ui::Answer::No);
  EXPECT_FALSE(w->subWindow()->close());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().buttons, Ui::Buttons::YesNo);
  expectBox(chiudere, "Desktop Clienti", Ui::Icon::Question);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w);
  EXPECT_EQ(WindowRegistry::instance().existing("Desktop_Clienti"), w.data());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->clienteId(), beta);
  EXPECT_EQ(w->AppuntiCliente->toPlainText(), "Sollecitare il saldo");
  boxes.answer(Ui::Answer::Ok);
  w->Command1->click();
  expectBox("Appunti Salvati", "Conferma Salvataggio", Ui::Icon::Exclamation);
  EXPECT_EQ(scalar(stored).toString(), "Sollecitare il saldo");

  // Typed again, "Sì" closes and drops the typing; with nothing typed no question comes.
  typeInto(w->AppuntiCliente, " entro marzo");
  boxes.answer(Ui::Answer::Yes);
  EXPECT_TRUE(w->subWindow()->close());
  expectBox(chiudere, "Desktop Clienti", Ui::Icon::Question);
  QCoreApplication::processEvents();
  EXPECT_FALSE(WindowRegistry::instance().existing("Desktop_Clienti"));
  EXPECT_EQ(scalar(stored).toString(), "Sollecitare il saldo");

  w = figures(open<Desktop_Clienti>("Desktop_Clienti"));
  ASSERT_TRUE(w);
  click(w->lstClienti, beta);
  EXPECT_TRUE(w->close());
  EXPECT_EQ(boxes.count(), 0);
}

// "Esci" asks before the notes being written on the two desktops go, as their close boxes do:
// "No" keeps the program going with both notes as typed; "Sì" to each ends it with the notes as
// stored.
TEST_F(DesktopClientiTest, EsciAsksBeforeDroppingTheNotesBeingWritten) {
  const QString chiudere = "Gli appunti non salvati andranno persi. Chiudere comunque la finestra?";
  QPointer<Desktop_Clienti> clienti;
  QPointer<VirtualDesktop> desktop;
  typeBothNotes(clienti, desktop);
  ASSERT_TRUE(clienti && desktop);

  boxes.answer(Ui::Answer::No);
  main->menuItem("Esci")->trigger();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().buttons, Ui::Buttons::YesNo);
  expectBox(chiudere, "Desktop", Ui::Icon::Question);
  EXPECT_FALSE(Startup::programEnded());
  QCoreApplication::processEvents();
  ASSERT_TRUE(clienti && desktop);
  EXPECT_EQ(desktop->Appunti->toPlainText(), "Chiamare beta");
  EXPECT_EQ(clienti->AppuntiCliente->toPlainText(), "Sollecitare il saldo");

  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Yes);
  main->menuItem("Esci")->trigger();
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.shown()[0].title, "Desktop");
  EXPECT_EQ(boxes.shown()[1].title, "Desktop Clienti");
  EXPECT_EQ(boxes.shown()[1].text, chiudere);
  EXPECT_TRUE(Startup::programEnded());
  EXPECT_EQ(scalar("SELECT TESTO FROM APPUNTI WHERE EMPLOYEE_ID=" + QString::number(rossi)).toString(),
            "Chiamare");
  EXPECT_EQ(scalar("SELECT TESTO FROM APPUNTI WHERE CLIENTI_ID=" + QString::number(beta)).toString(),
            "Sollecitare");
}

// "No" to a closing question, of the close box or of "Esci", leaves every window as it was: the
// desktop whose note was let go with "Sì" keeps it as typed, and no window closes, asked or not.
TEST_F(DesktopClientiTest, NoToAClosingQuestionLeavesEveryWindowAsItWas) {
  const QString chiudere = "Gli appunti non salvati andranno persi. Chiudere comunque la finestra?";
  QPointer<Desktop_Clienti> clienti;
  QPointer<VirtualDesktop> desktop;
  typeBothNotes(clienti, desktop);
  ASSERT_TRUE(clienti && desktop);
  const QStringList aperte = WindowRegistry::instance().loadedNames(WindowRegistry::Kind::Child);
  ASSERT_GT(aperte.size(), 2);  // besides the two desktops, windows with nothing typed

  const struct {
    const char *how;
    std::function<void()> end;
  } ends[] = {
      {"Esci", [&] { main->menuItem("Esci")->trigger(); }},
      {"close box", [&] { main->close(); }},
  };
  for (const auto &e : ends) {
    SCOPED_TRACE(e.how);
    boxes.answer(Ui::Answer::Yes);
    boxes.answer(Ui::Answer::No);
    e.end();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].title, "Desktop");
    EXPECT_EQ(boxes.shown()[1].title, "Desktop Clienti");
    EXPECT_EQ(boxes.shown()[1].text, chiudere);
    boxes.clear();
    EXPECT_FALSE(Startup::programEnded());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(clienti && desktop);
    EXPECT_EQ(WindowRegistry::instance().loadedNames(WindowRegistry::Kind::Child), aperte);
    EXPECT_EQ(desktop->Appunti->toPlainText(), "Chiamare beta");
    EXPECT_EQ(clienti->AppuntiCliente->toPlainText(), "Sollecitare il saldo");
  }
}

TEST_F(DesktopClientiTest, SearchAndDoubleClicksOpenTheClientActivityAndReport) {
  const qint32 oro = cliente("Bottega d'Oro");
  const qint32 lavoro = attivita(rossi, "Appuntamento", "'Pianificata'", QDate(2024, 3, 5), "NULL", oro);
  const qint32 report = rapportino(oro, QDate(2024, 3, 5), "1:00");
  Desktop_Clienti *w = dashboard();
  ASSERT_TRUE(w);
  EXPECT_EQ(ids(w->lstClienti).size(), 3);
  w->Ragione_Soc->setText("d'oro");
  EXPECT_EQ(ids(w->lstClienti), QList<qint32>{oro});
  w->Ragione_Soc->clear();
  EXPECT_EQ(ids(w->lstClienti).size(), 3);

  click(w->lstClienti, oro);
  doubleClick(w->lstClienti, oro);
  doubleClick(w->lstAttivita, lavoro);
  doubleClick(w->LstRapportini, report);
  struct Case {
    const char *window;
    qint32 id;
    bool withOpener;
  } const cases[] = {{"Clienti", oro, false}, {"Attivita", lavoro, true}, {"Rapportini", report, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.window);
    DesktopOpenedStub *s = stub(c.window);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->calls.size(), 1);
    EXPECT_EQ(s->calls[0].id, c.id);
    EXPECT_EQ(s->calls[0].withOpener, c.withOpener);
    if (c.withOpener) {
      EXPECT_EQ(s->calls[0].opener, w);
    }
    EXPECT_TRUE(s->isVisible());
  }
}

}  // namespace

