/*
 * Tests the cases window (Pratiche): which cases its tree lists under the year, client and state
 * filters and in what order, what the selected case shows in its labels, lists, completion bar and
 * cost chart, the copy of activities from another case, and how its buttons hand new activities
 * and reports to the activity and time-report windows. Each test seeds rows through the fixture,
 * opens the window with apri() or the frame's menu, drives its widgets directly and compares tree
 * nodes, list rows, box texts and stored rows. Recording windows registered by name take the place
 * of the real ones where a test checks the calls.
 */
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

#include "charttexts.h"
#include "controls/clist.h"
#include "demo.h"
#include "loadedlibs.h"
#include "pratiche_fixture.h"
#include "timereports/praticheselezione.h"
#include "timereports/rapportini.h"

namespace {

// Rows with id 0 are not records and are skipped.
QStringList righe(CList *list) {
  QStringList out;
  for (const CListItem &item : list->Items())
    if (item.Id() != 0) out << item.Text();
  return out;
}

class PraticheDesktopTest : public PraticheTest {
 protected:
  void SetUp() override {
    PraticheTest::SetUp();
    rossi = cliente("Rossi Srl");
  }
  // Ticks exactly the filters given, by index.
  static void filtri(Pratiche *w, const QList<int> &accesi) {
    // All six boxes are set, so any index not given is unticked; the tests read the tree right
    // after, with no explicit reload.
    for (int i = 0; i < 6; ++i) w->Filtro[i]->setChecked(accesi.contains(i));
  }
  qint32 rossi = 0;
};

TEST_F(PraticheDesktopTest, AtStartOnlyPlannedAndRunningCasesOfThisYearAndLaterNewestFirst) {
  // Of these six only 12, 13 and 16 are expected at start: 14 opened in 2025, while 15 and 17 are
  // neither planned nor running.
  pratica(12, "Bilancio", rossi, {2026, 2, 1}, {2026, 12, 31}, "In Corso");
  pratica(13, "Interno", 0, {2026, 4, 1}, {}, "Pianificata");
  pratica(14, "Vecchia", rossi, {2025, 12, 31}, {}, "Pianificata");
  pratica(15, "Chiusa", rossi, {2026, 3, 1}, {}, "Eseguita");
  pratica(16, "Prossima", rossi, {2027, 1, 10}, {}, "Pianificata");
  pratica(17, "Ferma", rossi, {2026, 3, 1}, {}, "Sospesa");

  // The frame shows its menu entry and button for the window, and the preloading shows no box.
  avvia();
  ASSERT_TRUE(main->menuItem("mnPratiche"));
  main->menuItem("mnPratiche")->trigger();
  auto *w = qobject_cast<Pratiche *>(WindowRegistry::instance().existing("Pratiche"));
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Gestione Pratiche");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(w->Anno->text(), "2026");
  // Newest opening first: 16 of 2027, 13 of April, 12 of February; a case without client shows
  // empty parentheses.
  EXPECT_EQ(nodi(w), (QStringList{"16:Prossima(Rossi Srl)", "13:Interno()", "12:Bilancio(Rossi Srl)"}));
  // The image role names the state picture: a running case shows InCorso.
  EXPECT_EQ(w->trPratiche->topLevelItem(2)->data(0, Pratiche::kImmagineRole).toString(), "InCorso");
  // Nothing selected yet, so no case id.
  EXPECT_EQ(w->GetPratiche_Id(), 0);
  EXPECT_TRUE(on("Nuovo"));

  // Unticking every state lists them all.
  filtri(w, {});
  // Every state, but still the year: five nodes, since 14 of 2025 stays out.
  EXPECT_EQ(nodi(w).size(), 5);
}

TEST_F(PraticheDesktopTest, ExpiredCasesOfAnyStateWithinTheYearAndClientFilters) {
  const qint32 bianchi = cliente("Bianchi & Figli");
  // Today is kOggi: 20 fell due yesterday, 21 falls due today and so is not expired, 23 is expired
  // but opened in 2025.
  pratica(20, "Scaduta eseguita", rossi, {2026, 1, 10}, {2026, 5, 19}, "Eseguita");
  pratica(21, "Scade oggi", rossi, {2026, 1, 11}, kOggi, "In Corso");
  pratica(22, "Scaduta annullata", bianchi, {2026, 1, 12}, {2026, 2, 1}, "Annullata");
  pratica(23, "Scaduta vecchia", rossi, {2025, 1, 12}, {2025, 2, 1}, "In Corso");
  pratica(24, "Senza scadenza", rossi, {2026, 1, 13}, {}, "Pianificata");
  auto *w = apri();

  // Filter 5 lists expired cases and the client text matches part of the name (ross keeps only
  // Rossi Srl); 1 and 5 together list nothing, since 21 is running but not expired while 20 and 22
  // are expired but not running, so both must hold; an apostrophe in the client text lists nothing
  // and raises no box.
  const struct {
    const char *cliente;
    QList<int> filtri;
    QStringList attese;
  } casi[] = {
      {"", {5}, {"22:Scaduta annullata(Bianchi & Figli)", "20:Scaduta eseguita(Rossi Srl)"}},
      {"ross", {5}, {"20:Scaduta eseguita(Rossi Srl)"}},
      {"", {1, 5}, {}},
      {"", {1}, {"21:Scade oggi(Rossi Srl)"}},
      {"O'Hara", {}, {}},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.cliente);
    w->txtCliente->setText(c.cliente);
    filtri(w, c.filtri);
    EXPECT_EQ(nodi(w), c.attese);
  }
  // An expired case shows as such whatever its state.
  w->txtCliente->clear();
  filtri(w, {5});
  // Node 1 under filter 5 is case 20, which is done, yet its picture is Scaduta.
  EXPECT_EQ(w->trPratiche->topLevelItem(1)->data(0, Pratiche::kImmagineRole).toString(), "Scaduta");
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PraticheDesktopTest, TheYearIsReadAsEveryYearBoxAndABadOneLeavesTheTree) {
  pratica(30, "Del 2005", rossi, {2005, 6, 1}, {}, "In Corso");
  pratica(31, "Del 2006", rossi, {2006, 6, 1}, {}, "In Corso");
  pratica(32, "Del 2026", rossi, {2026, 1, 5}, {}, "In Corso");
  auto *w = apri();
  ASSERT_EQ(nodi(w).size(), 1);

  // 06 is read as 2006, which lists the cases of 2006 and later, newest first.
  w->Anno->setText("06");
  EXPECT_EQ(w->anno(), 2006);
  EXPECT_EQ(nodi(w), (QStringList{"32:Del 2026(Rossi Srl)", "31:Del 2006(Rossi Srl)"}));

  // Text that is not a whole number, empty text included, shows the box and keeps both the year
  // and the tree.
  for (const char *testo : {"abc", "", "2006x"}) {
    SCOPED_TRACE(testo);
    boxes.answer(Ui::Answer::Ok);
    w->Anno->setText(testo);
    expectBox("L'anno deve essere un numero", "Anno Errato");
    EXPECT_EQ(nodi(w).size(), 2);
    EXPECT_EQ(w->anno(), 2006);
  }
  // A year up to 2003 is kept without listing.
  w->Anno->setText("2003");
  // 2003 is taken as the year yet the tree is not reloaded: still the two nodes of 2006 on.
  EXPECT_EQ(w->anno(), 2003);
  EXPECT_EQ(nodi(w).size(), 2);
  // Surrounding spaces are accepted: 2005 adds the case of 2005.
  w->Anno->setText(" 2005 ");
  EXPECT_EQ(nodi(w).size(), 3);
}

// The column fits the widest node however the tree was filled: as wide as the header fitting
// its contents makes it, so a long title scrolls instead of being cut; a node without a picture
// (a state the tree has no image for) counts too.
TEST_F(PraticheDesktopTest, TheColumnFitsTheWidestNodeAfterEveryLoad) {
  pratica(40, "Breve", rossi, {2026, 2, 1}, {}, "In Corso");
  // A title repeated four times, far wider than the column would start.
  pratica(41, QString("Una pratica dal titolo molto lungo ").repeated(4), rossi, {2026, 2, 2}, {}, "Pianificata");
  // The state Altro has no picture in the tree.
  pratica(42, "Senza immagine ma con un titolo abbastanza lungo da essere il primo", cliente("Verdi"),
          {2026, 2, 3}, {}, "Altro");
  pratica(43, "Media lunghezza del titolo", rossi, {2026, 2, 4}, {}, "Sospesa");
  auto *w = apri();
  QHeaderView *header = w->trPratiche->header();
  struct Caso {
    const char *what;
    QList<int> filtri;
    QString cliente;
  };
  const Caso casi[] = {
      {"at opening", {0, 1}, ""},
      {"every state", {}, ""},
      {"the short one", {1}, "Rossi"},
      {"nothing listed", {0, 1}, "nessuno"},
      {"only the one without a picture", {}, "Verdi"},
  };
  for (const Caso &c : casi) {
    SCOPED_TRACE(c.what);
    w->txtCliente->setText(c.cliente);
    filtri(w, c.filtri);
    // Lets pending layout run before the width is read.
    QCoreApplication::processEvents();
    // The width after the load must equal what ResizeToContents gives, so the load itself fitted
    // the column.
    const int fitted = header->sectionSize(0);
    header->resizeSections(QHeaderView::ResizeToContents);
    EXPECT_EQ(fitted, header->sectionSize(0));
  }
}

// Cases opened the same day keep the order of entry under the newest-first order (not that of
// their names or states).
TEST_F(PraticheDesktopTest, CasesOpenedTheSameDayKeepTheOrderOfEntry) {
  // With id 0 the table assigns the ids, so entry order is id order.
  const qint32 verifica = pratica(0, "Verifica", rossi, {2026, 3, 1}, {}, "In Corso");
  const qint32 dopo = pratica(0, "Dopo", rossi, {2026, 4, 1}, {}, "In Corso");
  const qint32 bilancio = pratica(0, "Bilancio", rossi, {2026, 3, 1}, {}, "Pianificata");
  const qint32 nota = pratica(0, "Nota", rossi, {2026, 3, 1}, {}, "In Corso");
  // Rewritten after its entry: still in its place.
  db.exec(QString("UPDATE PRATICHE SET NOME='Verifica IVA' WHERE PRATICHE_ID=%1").arg(verifica));
  auto *w = apri();
  const QString nodo = "%1:%2(Rossi Srl)";
  // Dopo of April first, then the three of 1 March in entry order; Verifica, renamed after entry
  // by the UPDATE above, keeps its place, so the order is not by name.
  EXPECT_EQ(nodi(w), (QStringList{nodo.arg(dopo).arg("Dopo"), nodo.arg(verifica).arg("Verifica IVA"),
                                  nodo.arg(bilancio).arg("Bilancio"), nodo.arg(nota).arg("Nota")}));
}

TEST_F(PraticheDesktopTest, TheSelectedCaseShowsItsDataListsCompletionAndChart) {
  // The value 1000 is the planned cost on the chart.
  const qint32 p = pratica(0, "Bilancio", rossi, {2026, 2, 1}, {2026, 12, 31}, "In Corso", 1000);
  db.exec(QString("UPDATE PRATICHE SET DESCRIZIONE_ESTESA='Bilancio e nota' WHERE PRATICHE_ID=%1").arg(p));
  const qint32 vuota = pratica(0, "Vuota", 0, {2026, 3, 1}, {}, "Pianificata");
  // Four activities, one done and one cancelled: 1 of 4 is the 25 % checked below.
  attivita(p, "Raccolta", "Eseguita", {2026, 2, 3});
  attivita(p, "Scritture", "In Corso", {2026, 2, 10});
  attivita(p, "Nota", "Pianificata", {2026, 2, 5});
  attivita(p, "Migrazione", "Annullata", {2026, 2, 4});
  const qint32 voce = insert("INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE, IMPORTO) VALUES ('Consulenza', 80)");
  // Two reports of the case at 35.1 and 70.2 sum to 105.3, the total cost on the chart.
  for (const char *importo : {"35.1", "70.2"})
    db.exec(QString("INSERT INTO RAPPORTINI (EMPLOYEE_ID, CLIENTI_ID, RAPPORTINI_VOCI_ID, PRATICHE_ID, "
                    "TEMPO_IMPIEGATO, IMPORTO) VALUES (%1, %2, %3, %4, '01:00:00', %5)")
                .arg(operatore)
                .arg(rossi)
                .arg(voce)
                .arg(p)
                .arg(importo));
  auto *w = apri();
  seleziona(w, p);

  QStringList dati;
  for (QLabel *l : w->lblPratica) dati << l->text();
  // Labels in order: title, client, opening and due dates as dd/MM/yyyy, value, responsible's
  // surname, state.
  EXPECT_EQ(dati,
            (QStringList{"Bilancio", "Rossi Srl", "01/02/2026", "31/12/2026", "1000", "Rossi", "In Corso"}));
  EXPECT_EQ(w->Descrizione_Estesa->toPlainText(), "Bilancio e nota");
  // The attachment target follows the selected case, with type 1.
  EXPECT_EQ(AllegaId(), p);
  EXPECT_EQ(AllegaTipo(), 1);
  EXPECT_TRUE(on("Modifica"));
  // Cancelled activities are counted but not listed; the list goes by planned day.
  EXPECT_EQ(righe(w->ListaAttivita), (QStringList{"Raccolta", "Nota", "Scritture"}));
  // The listed activities fall on 3, 5 and 10 February; Migrazione, planned on the 4th, is the
  // cancelled one. Both reports of the case are listed.
  EXPECT_EQ(w->ListaRapportini->count(), 2);
  EXPECT_EQ(w->Completamento->value(), 25);
  EXPECT_EQ(w->lblCompletamento->text(), "25 %");

  const Pratiche::GraphData g = w->GetGraphData();
  // Labels write the amount in Italian format, 105,3, while the value stays the double 105.3.
  EXPECT_EQ(g.etichetta[0], "Costo Previsto:1000");
  EXPECT_EQ(g.etichetta[1], "Costo Totale:105,3");
  EXPECT_DOUBLE_EQ(g.valore[1], 105.3);
  const Charts::Bars barre = w->Grafico->shownBars();
  ASSERT_EQ(barre.sets.size(), 2);
  // Two separate sets, not stacked, named like the labels.
  EXPECT_FALSE(barre.stacked);
  EXPECT_EQ(barre.sets[1].name, "Costo Totale:105,3");
  EXPECT_EQ(barre.sets[1].values, QList<double>{105.3});
  EXPECT_EQ(ChartTexts(w->Grafico).legend, (QStringList{"Costo Previsto:1000", "Costo Totale:105,3"}));

  // A third of the activities done keeps its decimals; none at all is the bar's minimum.
  db.exec(QString("UPDATE ACTIVITY SET STATO='Eseguita' WHERE TITOLO='Migrazione'"));
  // With Migrazione done and these two planned, 2 of 6 are done: 33,33 % with two decimals and a
  // comma.
  attivita(p, "Deposito", "Pianificata");
  attivita(p, "Invio", "Pianificata");
  w->Refresh_Completamento();
  EXPECT_EQ(w->lblCompletamento->text(), "33,33 %");
  seleziona(w, vuota);
  // A case without activities gives 0, and its planned cost is 0.
  EXPECT_EQ(w->Completamento->value(), 0);
  EXPECT_EQ(w->lblCompletamento->text(), "0 %");
  EXPECT_EQ(w->GetGraphData().etichetta[0], "Costo Previsto:0");
  EXPECT_EQ(boxes.count(), 0);
}

// With no case chosen the chart names nothing; a chosen case names both bars, with the axis
// written as the office writes numbers.
TEST_F(PraticheDesktopTest, TheChartListsOnlyNamedBarsWithItalianNumbers) {
  const qint32 p = pratica(0, "Bilancio", rossi, {2026, 2, 1}, {}, "In Corso", 1234.5);
  auto *w = apri();
  // Shown so the chart is drawn before its texts are read.
  w->show();
  ChartTexts vuoto(w->Grafico);
  // With no case selected the legend is empty.
  EXPECT_TRUE(vuoto.legend.isEmpty()) << vuoto.legend.join('|').toStdString();
  seleziona(w, p);
  ChartTexts scelto(w->Grafico);
  EXPECT_EQ(scelto.legend, (QStringList{"Costo Previsto:1234,5", "Costo Totale:0"}));
  // The axis writes 1000 with a dot for thousands; the loop checks no drawn text ends in a dot and
  // one or two digits, which would be a dot used as decimal mark.
  EXPECT_TRUE(scelto.drawn.contains("1.000")) << scelto.drawn.join('|').toStdString();
  for (const QString &t : scelto.drawn) EXPECT_FALSE(t.contains(QRegularExpression("\\d\\.\\d{1,2}$"))) << t.toStdString();
  EXPECT_EQ(boxes.count(), 0);
}

// Qt Charts comes with the first chart shown: the frame builds the cases' window ahead, its chart
// filled but hidden, without it; the window opened from the menu draws its chart and loads it.
TEST_F(PraticheDesktopTest, QtChartsIsLoadedWhenAChartIsFirstShownNotWithTheFrame) {
  pratica(12, "Bilancio", rossi, {2026, 2, 1}, {}, "In Corso", 1234.5);
  // Runs in a fresh process so nothing loaded by earlier tests affects libraryLoaded; the lambda
  // returns a failure text, or nullptr when every step holds.
  inFreshProcess([this]() -> const char * {
    if (libraryLoaded("libQt6Charts")) return "Qt Charts caricato prima del desktop";
    avvia();
    auto *w = qobject_cast<Pratiche *>(WindowRegistry::instance().existing("Pratiche"));
    if (!w) return "Pratiche non precaricata";
    // Preloading by the frame must neither draw the chart nor load the library.
    if (w->Grafico->isDrawn() || libraryLoaded("libQt6Charts")) return "Qt Charts caricato col desktop";
    // Only the menu entry shows the window, draws the chart and loads Qt Charts.
    main->menuItem("mnPratiche")->trigger();
    if (!w->isVisible() || !w->Grafico->isDrawn()) return "grafico non disegnato con la finestra";
    if (!libraryLoaded("libQt6Charts")) return "Qt Charts non caricato col grafico";
    return nullptr;
  });
}

TEST_F(PraticheDesktopTest, CopyingActivitiesMovesTheirDatesAndIsAllOrNothing) {
  const qint32 sorgente = pratica(0, "Modello", rossi, {2026, 3, 1}, {}, "In Corso");
  const qint32 bianchi = cliente("Bianchi Spa");
  const qint32 destinazione = pratica(0, "Nuova", bianchi, {2026, 6, 1}, {}, "Pianificata");
  const qint32 verdi = insert("INSERT INTO EMPLOYEE (COGNOME, STATO) VALUES ('Verdi', -1)");
  // A done activity of Verdi planned 10 days after the source's opening on 1 March, due on the
  // 15th, with an hour and a quoted description.
  db.exec(
      QString(
          "INSERT INTO ACTIVITY (TITOLO, TIPO, STATO, PRATICHE_ID, EMPLOYEE_ID, CREATA_DA, DATA_PIANIFICATA, "
          "ORA_PIANIFICATA, DATA_SCADENZA, TEMPO_STIMATO, AVVISO, TEMPO_ANTICIPO, DESCRIZIONE_ESTESA) VALUES "
          "('Verifica', 'Appuntamento', 'Eseguita', %2, %1, %1, '2026-03-11', '09:30:00', '2026-03-15', "
          "'01:30:00', -1, 15, 'Con l''amministratore')")
          .arg(verdi)
          .arg(sorgente));
  // The cancelled activity is not copied: only one row reaches the destination.
  attivita(sorgente, "Annullata", "Annullata", {2026, 3, 2}, {2026, 3, 3});
  auto *w = apri();
  seleziona(w, destinazione);

  // The button: the picker chooses the source, a question confirms it.
  QTimer::singleShot(0, [sorgente] {
    auto *picker =
        qobject_cast<PraticheSelezione *>(WindowRegistry::instance().existing("PraticheSelezione"));
    // Runs on the zero-delay timer queued before the click, on the picker that the click opened.
    ASSERT_TRUE(picker);
    picker->CList1->setSelIndex(picker->CList1->IndexOf(sorgente));
    picker->OKButton->click();
  });
  // The Yes answers the confirmation that follows the choice.
  boxes.answer(Ui::Answer::Yes);
  w->CopiaDaPratica->click();
  expectBox("Copiare tutte le attività dalla pratica \"Modello\" ?", "Copia Attività da Pratica",
            Ui::Icon::None);
  const QString nellaNuova = QString("PRATICHE_ID=%1").arg(destinazione);
  ASSERT_EQ(count("ACTIVITY", nellaNuova), 1);
  const QString copia = "SELECT %1 FROM ACTIVITY WHERE " + nellaNuova;
  // Dates keep their distance from the opening day: the destination opened on 1 June, so 11 March
  // becomes 11 June and 15 March becomes 15 June.
  EXPECT_EQ(db.scalar(copia.arg("DATA_PIANIFICATA")).toDate(), QDate(2026, 6, 11));
  EXPECT_EQ(db.scalar(copia.arg("DATA_SCADENZA")).toDate(), QDate(2026, 6, 15));
  // The copy is reset to planned, assigned to and created by the logged operator, given the
  // destination's client, created today and with no planned hour; estimate, description and lead
  // time are kept.
  EXPECT_EQ(db.scalar(copia.arg("STATO")).toString(), "Pianificata");
  EXPECT_EQ(db.scalar(copia.arg("EMPLOYEE_ID")).toInt(), operatore);
  EXPECT_EQ(db.scalar(copia.arg("CREATA_DA")).toInt(), operatore);
  EXPECT_EQ(db.scalar(copia.arg("CLIENTI_ID")).toInt(), bianchi);
  EXPECT_EQ(db.scalar(copia.arg("DATA_CREAZIONE")).toDate(), kOggi);
  EXPECT_EQ(db.scalar(copia.arg("TEMPO_STIMATO")).toTime(), QTime(1, 30));
  EXPECT_EQ(db.scalar(copia.arg("DESCRIZIONE_ESTESA")).toString(), "Con l'amministratore");
  EXPECT_EQ(db.scalar(copia.arg("TEMPO_ANTICIPO")).toInt(), 15);
  EXPECT_TRUE(db.scalar(copia.arg("ORA_PIANIFICATA")).isNull());
  EXPECT_EQ(righe(w->ListaAttivita), QStringList{"Verifica"});

  // A statement refused part-way: its box, then the notice, and no copy at all.
  attivita(sorgente, "Rifiutata", "Pianificata", {2026, 3, 20}, {2026, 3, 21});
  // The second source activity's insert is refused, and only that one.
  db.refuseWrites("INSERT", "ACTIVITY", "rifiutata", "NEW.TITOLO='Rifiutata'");
  boxes.answer(Ui::Answer::Ok);
  boxes.answer(Ui::Answer::Ok);
  // Called directly with destination and source ids, with no picker and no question.
  w->CopiaAttDaPratica(destinazione, sorgente);
  // Two boxes, both answered Ok: the query error, then the notice.
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_TRUE(boxes.shown()[0].text.startsWith("Errore nell'esecuzione della query : "));
  EXPECT_EQ(boxes.last().text, "Nessuna attività è stata copiata");
  EXPECT_EQ(boxes.last().title, "Copia da pratica");
  boxes.clear();
  // Still one row: not even a second Verifica stayed, so the copy is all or nothing.
  EXPECT_EQ(count("ACTIVITY", nellaNuova), 1);

  // Without a selected case the button only says so.
  w->trPratiche->setCurrentItem(nullptr);
  // With the current item cleared no case is chosen, and the button only shows its box.
  boxes.answer(Ui::Answer::Ok);
  w->CopiaDaPratica->click();
  expectBox("Selezionare una pratica in cui inserire le attivtà !", Ui::applicationTitle(), Ui::Icon::None);
}

TEST_F(PraticheDesktopTest, NewActivitiesAndReportsOfTheCaseGoToTheirWindowsByName) {
  const qint32 p = pratica(0, "Bilancio", rossi, {2026, 2, 1}, {}, "In Corso");
  const qint32 interna = pratica(0, "Interno", 0, {2026, 2, 2}, {}, "In Corso");
  const qint32 a = attivita(p, "Raccolta", "Pianificata", {2026, 2, 3});
  // Opened before any Attivita window is registered, so Command2 starts off.
  auto *w = apri();
  // Without the activity window the button is off.
  EXPECT_FALSE(w->Command2->isEnabled());

  StubAttivita *att = nullptr;
  StubRapportini *rap = nullptr;
  // The frame preloaded the real time-report window: the stand-in replaces it.
  WindowRegistry::instance().unload("Rapportini");
  // The recording windows are registered in place of the real ones; after Activate the button is
  // on.
  WindowRegistry::instance().registerWindow("Attivita", [&att] { return att = new StubAttivita; });
  WindowRegistry::instance().registerWindow("Rapportini", [&rap] { return rap = new StubRapportini; });
  WindowRegistry::instance().show("Pratiche");
  w->Activate();
  EXPECT_TRUE(w->Command2->isEnabled());

  // Nothing selected: no activity; a report with no case.
  w->Command2->click();
  // With no case, Command2 does not even create the activity window.
  EXPECT_FALSE(att);
  w->Command3->click();
  ASSERT_TRUE(rap);
  // Command3 still asks for a report: date 1900-01-01, client 0, time 00:00 on the base day, and
  // the flag cleared (-).
  EXPECT_EQ(rap->calls, QStringList{"ExtNew 1900-01-01 0 1899-12-30 00:00 -"});
  EXPECT_EQ(rap->Pratiche_Id->GetValue(), 0);

  const struct { qint32 pratica, cliente; } casi[] = {{p, rossi}, {interna, 0}};
  for (const auto &c : casi) {
    SCOPED_TRACE(c.pratica);
    seleziona(w, c.pratica);
    w->Command2->click();
    ASSERT_TRUE(att);
    // The activity gets today at 00:00 and employee 0, and the caller kept is the cases window, so
    // it can be called back.
    EXPECT_EQ(att->calls.takeLast(), "ExtNew 2026-05-20 00:00 1899-12-30 00:00 0");
    EXPECT_EQ(att->caller, w);
    EXPECT_EQ(att->Pratiche_Id->GetValue(), c.pratica);
    EXPECT_EQ(att->Clienti_Id->GetValue(), c.cliente);
    // Set true before each click, so the - in the log shows the cases window cleared it.
    rap->OpenFromScadenze = true;
    w->Command3->click();
    EXPECT_EQ(rap->calls.takeLast(), "ExtNew 1900-01-01 0 1899-12-30 00:00 -");
    EXPECT_EQ(rap->caller, w);
    // ExtNew resets both fields to 0, so these were set by the cases window after the call: the
    // case and its client, 0 for the internal case.
    EXPECT_EQ(rap->Pratiche_Id->GetValue(), c.pratica);
    EXPECT_EQ(rap->Clienti_Id->GetValue(), c.cliente);
  }

  // A double click on a list opens its row in its window.
  seleziona(w, p);
  w->ListaAttivita->setSelIndex(w->ListaAttivita->IndexOf(a));
  w->ListaAttivita->ListView()->setFocus();
  // A double click on an activity row calls extDetail with that activity's id.
  w->ListaAttivita->DoubleClick();
  EXPECT_EQ(att->calls.takeLast(), QString("extDetail %1").arg(a));

  // The activity window saved a new one and calls back: the case's list shows it.
  attivita(p, "Nuova dal calendario", "Pianificata", {2026, 2, 4});
  // Calling Agenda_Refresh by name on the stored caller is expected to succeed and reload the
  // case's activity list.
  EXPECT_TRUE(Ui::CallByName(att->caller, "Agenda_Refresh"));
  EXPECT_EQ(righe(w->ListaAttivita), (QStringList{"Raccolta", "Nuova dal calendario"}));
  EXPECT_EQ(boxes.count(), 0);
}

// A report being typed, then "Nuovo" under the case's reports: "No" leaves the report as typed in
// every field, neither the case nor its client put into it, and Ctrl+S saves it so; "Sì" lets the
// typing go for a new report of the case and its client.
TEST_F(PraticheDesktopTest, ANewReportOfTheCaseAnsweredNoLeavesTheReportBeingTypedAsTyped) {
  const qint32 conti = cliente("Mobilificio Conti");
  const qint32 moretti = cliente("Idraulica Moretti");
  const qint32 p = pratica(0, "Apertura partita IVA", moretti, {2026, 5, 2}, {}, "In Corso");
  // The seeded report costs 40 and bills 60 for client Conti, with no case.
  const qint32 voce = insert(
      "INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,TIPO_TARIFFA,IMPORTO,TIPO) VALUES "
      "('Consulenza',NULL,60,'Prestazione')");
  const qint32 id =
      insert(QString("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,RAPPORTINI_VOCI_ID,"
                     "TEMPO_IMPIEGATO,IMPORTO,IMPORTO_FATTURAZIONE,DA_FATTURARE,NOTE_ESTESE) VALUES "
                     "('2026-05-20',%1,%2,%3,'01:00',40,60,-1,'Nota')")
                 .arg(operatore)
                 .arg(conti)
                 .arg(voce));
  auto *w = apri();
  // No runs first and saves NotaP; Yes then types a second P and lets it go.
  for (const Ui::Answer answer : {Ui::Answer::No, Ui::Answer::Yes}) {
    SCOPED_TRACE(answer == Ui::Answer::No ? "No" : "Sì");
    auto *rap = open<Rapportini>("Rapportini");
    ASSERT_TRUE(rap);
    rap->Restore_Object_Position();
    rap->CList1->Refresh();
    // Makes the seeded report current in the list before Modifica.
    rap->CList1->setRecordID(id);
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    clickInText(rap->Note_Estese, -1);
    typeInto(rap->Note_Estese, "P");
    const std::string typed = fieldsShown(rap);

    bringForward(w);
    seleziona(w, p);
    boxes.answer(answer);
    // Command3 meets the report being typed and asks whether to replace it.
    w->Command3->click();
    expectReplaceAsked(true);
    EXPECT_TRUE(rap->isVisible());
    if (answer == Ui::Answer::Yes) {
      EXPECT_EQ(rap->Rapportini_Id(), 0);
      EXPECT_EQ(rap->Pratiche_Id->GetValue(), p);
      EXPECT_EQ(rap->Clienti_Id->GetValue(), moretti);
      // The stored note is still the NotaP of the No round, so the second P typed before Yes was
      // not saved.
      EXPECT_EQ(
          db.scalar(QString("SELECT NOTE_ESTESE FROM RAPPORTINI WHERE RAPPORTINI_ID=%1").arg(id)).toString(),
          "NotaP");
      // Cancels the new report, so no row is added.
      click("Annulla");
      continue;
    }
    // No keeps the same record, the typed fields and the edit buttons as before the click.
    EXPECT_EQ(rap->Rapportini_Id(), id);
    EXPECT_EQ(fieldsShown(rap), typed);
    EXPECT_EQ(recordButtons(), "0011");
    pressKey(rap->Note_Estese, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    // Saved with its own client Conti and no case, neither being put in by the cases window.
    EXPECT_EQ(count("RAPPORTINI", QString("RAPPORTINI_ID=%1 AND CLIENTI_ID=%2 AND PRATICHE_ID IS NULL AND "
                                          "NOTE_ESTESE='NotaP' AND TEMPO_IMPIEGATO='01:00:00'")
                                      .arg(id)
                                      .arg(conti)),
              1);
  }
  // Only the seeded report: both rounds worked on it and the new one was cancelled.
  EXPECT_EQ(count("RAPPORTINI"), 1);
}

TEST_F(PraticheDesktopTest, TheDemoOfficeHasCasesToShow) {
  // The fixed clock is cleared so the demo office and the SQL Date() checks use the real date.
  Clock::setOverride({});
  Schema::addDemoOffice(db.db(), "demo");
  auto *w = apri();
  ASSERT_GE(nodi(w).size(), 2);
  qint32 conAttivita = 0;
  for (int i = 0; i < w->trPratiche->topLevelItemCount(); ++i) {
    w->trPratiche->setCurrentItem(w->trPratiche->topLevelItem(i));
    // The demo needs a case with more than one row in both its activity and report lists.
    if (w->ListaAttivita->count() > 1 && w->ListaRapportini->count() > 1) conAttivita = w->GetPratiche_Id();
  }
  EXPECT_NE(conAttivita, 0);
  // Every state, some expired, some opened last year.
  for (const char *stato : {"Pianificata", "In Corso", "Sospesa", "Eseguita", "Annullata"}) {
    SCOPED_TRACE(stato);
    EXPECT_GE(count("PRATICHE", QString("STATO='%1'").arg(stato)), 1);
  }
  EXPECT_GE(count("PRATICHE", "DATA_SCADENZA<Date()"), 2);
  EXPECT_GE(count("PRATICHE", "Year(DATA_APERTURA)<Year(Date())"), 2);
  EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
