/*
 * Tests two windows that work together. Definizione_Insieme_Clienti turns the ticks in four
 * classification lists into an SQL query, read back through query(), that selects active clients.
 * Within one list ticks widen the set, and across lists they narrow it.
 * Scadenze_Generazione_Automatica expands a daily, weekly or monthly recurrence from a start date,
 * for a number of occurrences or up to an end date. It asks for confirmation with the row count,
 * then writes one deadline per date and client of the set in a single transaction.
 */
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/literals.h"
#include "deadlines/generazioneautomatica.h"
#include "deadlines/ricorrenza.h"
#include "deadlines/insiemeclienti.h"
#include "deadlines_fixture.h"

namespace {

// Clients classified for their deadlines, the lists to describe sets of them.
class InsiemeClientiTest : public DeadlinesTest {
 protected:
  // Four active clients a–d with distinct classifications, plus an inactive one (STATO 0) and a
  // supplier, which none of these sets include.
  void SetUp() override {
    DeadlinesTest::SetUp();
    semplificata = insert("INSERT INTO TIPI_CONTABILITA (DESCRIZIONE) VALUES ('Semplificata')");
    ordinaria = insert("INSERT INTO TIPI_CONTABILITA (DESCRIZIONE) VALUES ('Ordinaria')");
    mensile = insert("INSERT INTO PERIODI_LIQUIDAZIONE (DESCRIZIONE) VALUES ('Mensile')");
    trimestrale = insert("INSERT INTO PERIODI_LIQUIDAZIONE (DESCRIZIONE) VALUES ('Trimestrale')");
    annuale = insert("INSERT INTO PERIODI_LIQUIDAZIONE (DESCRIZIONE) VALUES ('Annuale')");
    insert("INSERT INTO MODELLI_REDDITI (DESCRIZIONE) VALUES ('Unico PF')");
    // Lookup 3 holds the commercial types. Esterno is disabled (STATO 0) yet still appears in
    // Tipi_Cliente, and the doubled quote escapes the apostrophe.
    db.exec("INSERT INTO LOOKUP_ITEM (LOOKUP_ID,VALORE,STATO) VALUES (3,'Dell''Ufficio',-1),(3,'Esterno',0)");
    a = classificato("A", semplificata, mensile, "Esterno");
    b = classificato("B", semplificata, trimestrale, "Dell'Ufficio");
    c = classificato("C", semplificata, annuale, "Dell'Ufficio");
    d = classificato("D", ordinaria, mensile, "Esterno");
    classificato("E inattivo", semplificata, mensile, "Dell'Ufficio", "'Cliente'", "0");
    classificato("F fornitore", semplificata, mensile, "Dell'Ufficio", "'Fornitore'");
  }
  // The defaults make an active client. anagrafica is passed as an SQL literal with its quotes,
  // while DAL::SqlString quotes tipologia so that Dell'Ufficio keeps its apostrophe.
  qint32 classificato(const QString &nome, qint32 contabilita, qint32 periodo, const QString &tipologia,
                      const QString &anagrafica = "'Cliente'", const QString &stato = "-1") {
    return insert(QString("INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE,STATO,TIPO_CONTABILITA,"
                          "PERIODO_LIQUIDAZIONE,TIPOLOGIA_COMMERCIALE) VALUES (%1,'%2',%3,%4,%5,%6)")
                      .arg(anagrafica, nome, stato)
                      .arg(contabilita)
                      .arg(periodo)
                      .arg(DAL::SqlString(tipologia)));
  }
  Definizione_Insieme_Clienti *insiemeAperto() {
    auto *w = qobject_cast<Definizione_Insieme_Clienti *>(
        WindowRegistry::instance().open("Definizione_Insieme_Clienti"));
    EXPECT_TRUE(w);
    if (w) w->show();
    return w;
  }
  // Requires exactly one match. A failed ASSERT ends only this helper, not the calling test.
  static void spunta(QListWidget *list, const QString &testo) {
    const auto items = list->findItems(testo, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << testo.toStdString();
    items[0]->setCheckState(Qt::Checked);
  }
  static int spuntati(const Definizione_Insieme_Clienti *w) {
    int n = 0;
    for (const QListWidget *l :
         {w->Tipi_Cliente, w->Tipi_Contabilita, w->Periodi_Liquidazione, w->Modelli_Redditi})
      for (int i = 0; i < l->count(); ++i) n += l->item(i)->checkState() == Qt::Checked;
    return n;
  }
  // Returns the sorted ids of the rows the query gives, so they compare with a sorted expected
  // list.
  QList<qint32> membri(const QString &sql) {
    QList<qint32> out;
    for (DAL::Recordset rs = db.db().query(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).toInt();
    std::sort(out.begin(), out.end());
    return out;
  }

  qint32 semplificata = 0, ordinaria = 0, mensile = 0, trimestrale = 0, annuale = 0;
  qint32 a = 0, b = 0, c = 0, d = 0;
};

TEST_F(InsiemeClientiTest, TicksSelectActiveClientsListByList) {
  Definizione_Insieme_Clienti *w = insiemeAperto();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Definizione insieme clienti");
  EXPECT_EQ(w->Tipi_Cliente->count(), 2);  // the disabled type too
  EXPECT_EQ(w->Periodi_Liquidazione->count(), 3);
  EXPECT_EQ(w->Modelli_Redditi->count(), 1);

  // Ok with nothing ticked yields an empty query and hides the window.
  w->btnOk->click();
  EXPECT_EQ(w->query(), "");
  EXPECT_FALSE(w->isVisible());

  w->show();
  spunta(w->Tipi_Contabilita, "Semplificata");
  spunta(w->Periodi_Liquidazione, "Mensile");
  spunta(w->Periodi_Liquidazione, "Trimestrale");
  w->btnOk->click();
  // Semplificata with Mensile or Trimestrale selects a and b. c is annual, d is Ordinaria, and E
  // and F are excluded.
  EXPECT_EQ(membri(w->query()), (QList<qint32>{a, b}));

  w->show();
  EXPECT_EQ(spuntati(w), 0);
  spunta(w->Tipi_Cliente, "Dell'Ufficio");
  w->btnOk->click();
  const QString ufficio = w->query();
  // b and c are the active office clients; E is inactive and F is a supplier.
  EXPECT_EQ(membri(ufficio), (QList<qint32>{b, c}));

  // Annulla keeps the set in force; the lists reopen unticked all the same.
  w->show();
  spunta(w->Tipi_Contabilita, "Ordinaria");
  w->btnAnnulla->click();
  EXPECT_EQ(w->query(), ufficio);
  w->show();
  EXPECT_EQ(spuntati(w), 0);
  EXPECT_EQ(boxes.count(), 0);
}

class GenerazioneTest : public InsiemeClientiTest {
 protected:
  Scadenze_Generazione_Automatica *apri() {
    return open<Scadenze_Generazione_Automatica>("Scadenze_Generazione_Automatica");
  }
  // "Applica per i clienti...": the set window shown modally, `scelta` ticks and closes it.
  void definisci(Scadenze_Generazione_Automatica *g,
                 std::function<void(Definizione_Insieme_Clienti *)> scelta) {
    // The click shows the set window modally and returns only once it is hidden, so the choices
    // are queued on a zero timer that runs inside that modal loop. Hiding the window at the end
    // lets the loop exit even if scelta left it open.
    QTimer::singleShot(0, g, [this, scelta] {
      auto *w = qobject_cast<Definizione_Insieme_Clienti *>(
          WindowRegistry::instance().existing("Definizione_Insieme_Clienti"));
      ASSERT_TRUE(w && w->isVisible());
      scelta(w);
      if (w->isVisible()) w->hide();
    });
    g->btnDefLista->click();
  }
  void treClienti(Scadenze_Generazione_Automatica *g) {
    // Semplificata alone selects a, b and c, three clients.
    definisci(g, [](Definizione_Insieme_Clienti *w) {
      spunta(w->Tipi_Contabilita, "Semplificata");
      w->btnOk->click();
    });
  }
  // Daily every step days for n occurrences from 1 April 2024. Callers may switch the criterion
  // afterwards.
  void schema(Scadenze_Generazione_Automatica *g, const QString &step, const QString &n) {
    g->opGiorno->setChecked(true);
    g->OgniXGiorni->setText(step);
    g->nOccorrenze->setText(n);
    g->DataInizio->setValue(QDate(2024, 4, 1));
  }
};

TEST_F(GenerazioneTest, OneDeadlinePerDateAndClientOfTheSet) {
  Scadenze_Generazione_Automatica *g = apri();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->windowTitle(), "Generazione Automatica Scadenze");
  EXPECT_EQ(g->opNOccorrenze->text(), "Fine Dopo:");
  EXPECT_FALSE(g->Attesa->isVisible());
  // The start date defaults to the fixture's fixed today.
  EXPECT_EQ(g->DataInizio->date(), oggi());
  const qint32 iva = tipo("Liquidazione IVA");
  treClienti(g);
  ASSERT_FALSE(g->insieme().isEmpty());
  schema(g, "7", "4");
  g->opMensile->setChecked(true);
  // The run below is daily even though the criterion passed through monthly first.
  g->opGiorno->setChecked(true);
  g->Descrizione->setText("Versamento dell'IVA");
  g->Tipo->SetValue(iva);

  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Ok);
  // serieCalcolate counts series computations. A difference of 1 shows that the count in the
  // question and the rows written come from the same series.
  const int calcolate = Ricorrenza::serieCalcolate();
  g->btnOk->click();
  EXPECT_EQ(Ricorrenza::serieCalcolate() - calcolate, 1);  // the dates counted are the dates written
  ASSERT_EQ(boxes.count(), 2);
  // Every 7 days, 4 times, from 1 April gives 8, 15, 22 and 29 April, with the start itself not a
  // date. For 3 clients that makes 12.
  EXPECT_EQ(boxes.shown()[0].text, "Verranno generate 12,Continuare?");
  EXPECT_EQ(boxes.shown()[0].title, "Generazione Automatica Scadenze");
  EXPECT_EQ(boxes.shown()[1].text, "Scadenze Generate con successo");
  EXPECT_EQ(boxes.shown()[1].title, "Generazione Completata");

  EXPECT_EQ(count("SCADENZE"), 12);
  EXPECT_EQ(
      count("SCADENZE", QString("TIPO=%1 AND DESCRIZIONE='Versamento dell''IVA' AND RESPONSABILE IS NULL "
                                "AND ESEGUITA_DA IS NULL AND ESEGUITA_IL IS NULL AND VERIFICATA_DA IS NULL "
                                "AND VERIFICATA_IL IS NULL")
                            .arg(iva)),
      12);
  EXPECT_EQ(db.scalar("SELECT MIN(DATA) FROM SCADENZE").toDate(), QDate(2024, 4, 8));
  EXPECT_EQ(db.scalar("SELECT MAX(DATA) FROM SCADENZE").toDate(), QDate(2024, 4, 29));
  for (qint32 cliente : {a, b, c}) EXPECT_EQ(count("SCADENZE", QString("CLIENTE=%1").arg(cliente)), 4);

  EXPECT_TRUE(g->opGiorno->isChecked());
  EXPECT_TRUE(g->frmGiorno->isVisible());
  EXPECT_FALSE(g->Attesa->isVisible());
  // After the run the progress bar is back at its minimum, the wait panel is hidden and the window
  // stays open with its set.
  EXPECT_EQ(g->Barra->value(), g->Barra->minimum());
  EXPECT_TRUE(g->isVisible());
  EXPECT_FALSE(g->insieme().isEmpty());

  // With a responsible, weekly up to a date: Monday 6 May only (the next base date is past the end).
  boxes.clear();
  db.exec("DELETE FROM SCADENZE");
  g->Responsabile->SetValue(dipendente);
  g->opSettimanale->setChecked(true);
  // GiorniSettimana[0] is Monday here. From 1 to 7 May the only Monday is the 6th, once for each
  // of the three clients.
  g->GiorniSettimana[0]->setChecked(true);
  g->opDataTermine->setChecked(true);
  g->DataInizio->setValue(QDate(2024, 5, 1));
  g->DataFine->setValue(QDate(2024, 5, 7));
  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Ok);
  g->btnOk->click();
  EXPECT_EQ(boxes.shown()[0].text, "Verranno generate 3,Continuare?");
  EXPECT_EQ(count("SCADENZE", QString("DATA='2024-05-06' AND RESPONSABILE=%1").arg(dipendente)), 3);
  EXPECT_EQ(count("SCADENZE"), 3);
}

// Monthly on day 31: each month's 31st, or its last day when it is shorter.
TEST_F(GenerazioneTest, MonthlyOnThe31stKeepsTheDayAfterAShortMonth) {
  Scadenze_Generazione_Automatica *g = apri();
  ASSERT_TRUE(g);
  treClienti(g);
  g->opMensile->setChecked(true);
  g->alGiorno->setChecked(true);
  g->GiornoMese->setText("31");
  g->opNOccorrenze->setChecked(true);
  g->nOccorrenze->setText("4");
  g->DataInizio->setValue(QDate(2024, 12, 1));
  g->Descrizione->setText("Versamento");
  g->Tipo->SetValue(tipo("Liquidazione IVA"));
  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Ok);
  g->btnOk->click();
  ASSERT_EQ(boxes.count(), 2);
  DAL::Recordset rs =
      db.db().query(QString("SELECT DATA FROM SCADENZE WHERE CLIENTE=%1 ORDER BY DATA").arg(a));
  QStringList date;
  for (; !rs.Eof(); rs.MoveNext()) date << rs.Fields(0).toDate().toString(Qt::ISODate);
  // 2025 is not a leap year, so February gives the 28th, and March returns to the 31st instead of
  // keeping 28.
  EXPECT_EQ(date.join(' '), "2024-12-31 2025-01-31 2025-02-28 2025-03-31");
}

// One transaction for the run: a row refused on the third date takes back the ones written before.
TEST_F(GenerazioneTest, ARowRefusedTakesEveryDeadlineBack) {
  // A trigger refuses the insert for client c on 22 April, the third of the dates 8, 15, 22 and
  // 29. The rows written before it must be taken back.
  db.refuseWrites("INSERT", "SCADENZE", "rifiutata", QString("NEW.DATA='2024-04-22' AND NEW.CLIENTE=%1").arg(c));
  Scadenze_Generazione_Automatica *g = apri();
  ASSERT_TRUE(g);
  treClienti(g);
  schema(g, "7", "4");
  g->Descrizione->setText("Versamento dell'IVA");
  g->Tipo->SetValue(tipo("Liquidazione IVA"));
  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Ok);
  g->btnOk->click();
  EXPECT_EQ(count("SCADENZE"), 0);
  // The question, then the refused statement; no success notice.
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_TRUE(boxes.shown()[1].text.startsWith("Errore nell'esecuzione della query"))
      << boxes.shown()[1].text.toStdString();
  // The wait panel is hidden again after the failure.
  EXPECT_FALSE(g->Attesa->isVisible());
}

TEST_F(GenerazioneTest, MissingPartsStopTheRunBeforeAnyRow) {
  const qint32 iva = tipo("Liquidazione IVA");
  // An occurrence count of 0 yields the same message as no set. 11000 occurrences × 3 clients =
  // 33000 exceed 32767 and are refused before any question. A missing type is refused only after
  // the user answers Yes.
  const struct {
    const char *caso;
    bool insieme;
    const char *descrizione;
    bool conTipo;
    QString nOccorrenze;
    std::vector<std::pair<QString, QString>> attesi;  // text, title
  } cases[] = {
      {"no set",
       false,
       "Versamento",
       true,
       "4",
       {{"Insieme dei clienti vuoto,generazione impossibile", "Insieme clienti vuoto"}}},
      {"no description",
       true,
       "",
       true,
       "4",
       {{"Campo descrizione obbligatorio", "Errore Campo descrizione"}}},
      {"no type, Yes",
       true,
       "Versamento",
       false,
       "4",
       {{"Verranno generate 12,Continuare?", "Generazione Automatica Scadenze"},
        {"Impossibile generare scadenze,\"tipo scadenza\" non fornito ", "Parametri insufficienti"}}},
      {"no occurrence",
       true,
       "Versamento",
       true,
       "0",
       {{"Insieme dei clienti vuoto,generazione impossibile", "Insieme clienti vuoto"}}},
      {"too many rows",
       true,
       "Versamento",
       true,
       "11000",
       {{"Impossibile generare più di 32767 elementi", "Generazione Automatica Scadenze"}}},
      {"count not a number",
       true,
       "Versamento",
       true,
       "x",
       {{"Il valore del campo \"Fine Dopo\" non è valido", "Dato non valido"}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caso);
    Scadenze_Generazione_Automatica *g = apri();
    ASSERT_TRUE(g);
    if (c.insieme) treClienti(g);
    schema(g, "7", c.nOccorrenze);
    g->Descrizione->setText(c.descrizione);
    g->Tipo->SetValue(c.conTipo ? iva : 0);
    for (const auto &atteso : c.attesi)
      boxes.answer(atteso.first.startsWith("Verranno") ? Ui::Answer::Yes : Ui::Answer::Ok);
    g->btnOk->click();
    ASSERT_EQ(boxes.count(), static_cast<int>(c.attesi.size()));
    for (size_t i = 0; i < c.attesi.size(); ++i) {
      EXPECT_EQ(boxes.shown()[i].text, c.attesi[i].first);
      EXPECT_EQ(boxes.shown()[i].title, c.attesi[i].second);
    }
    EXPECT_EQ(count("SCADENZE"), 0);
    boxes.clear();
    // Unloading makes the next case start from a fresh window with no set chosen.
    ASSERT_TRUE(WindowRegistry::instance().unload("Scadenze_Generazione_Automatica"));
  }
}

// Every 120 months 1,000 times: the dates after 9999 are refused before the question.
TEST_F(GenerazioneTest, ASeriesPastTheLastDayIsRefusedBeforeItsQuestion) {
  Scadenze_Generazione_Automatica *g = apri();
  ASSERT_TRUE(g);
  treClienti(g);
  // The daily step is overridden by the monthly settings below. Every 120 months 1000 times is
  // 120,000 months, or 10,000 years past 2024, well beyond 9999.
  schema(g, "1", "1000");
  g->opMensile->setChecked(true);
  g->OgniXMesi->setText("120");
  g->alGiorno->setChecked(true);
  g->GiornoMese->setText("20");
  g->Descrizione->setText("Versamento");
  g->Tipo->SetValue(tipo("Liquidazione IVA"));
  boxes.answer(Ui::Answer::Ok);
  g->btnOk->click();
  // Only one box appears, because the range is refused before the question.
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "La ricorrenza va oltre il 31/12/9999, l'ultima data che lo studio può registrare: "
                               "ridurre le occorrenze o l'intervallo");
  EXPECT_EQ(boxes.last().title, "Generazione Automatica Scadenze");
  EXPECT_EQ(count("SCADENZE"), 0);
}

TEST_F(GenerazioneTest, OpenedFromTheMenuActivationSelectsDailyAndKeepsTheStartTyped) {
  QAction *entry = main->menuItem("mnScadenze_Auto");
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->isEnabled());
  entry->trigger();
  auto *g = qobject_cast<Scadenze_Generazione_Automatica *>(
      WindowRegistry::instance().existing("Scadenze_Generazione_Automatica"));
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->isVisible());
  // The menu entry makes the new window the active child.
  EXPECT_EQ(WindowRegistry::instance().activeChild(), g);
  g->opMensile->setChecked(true);
  g->DataInizio->setValue(QDate(2024, 6, 1));
  g->GiornoMese->setText("12");
  // Opening another window and then asking for this one again activates the existing instance.
  open<QWidget>("Tipi_Scadenze");
  ASSERT_EQ(apri(), g);
  // Activation switches the criterion back to daily, showing frmGiorno and hiding frmMese. The
  // typed start date and day of the month stay as they were.
  EXPECT_TRUE(g->opGiorno->isChecked());
  EXPECT_TRUE(g->frmGiorno->isVisible());
  EXPECT_FALSE(g->frmMese->isVisible());
  EXPECT_EQ(g->DataInizio->date(), QDate(2024, 6, 1));
  EXPECT_EQ(g->GiornoMese->text(), "12");
}

// Every option has its room from the first showing on, and the chosen set is shown on the window.
TEST_F(GenerazioneTest, EveryOptionFitsAtFirstShowingAndTheSetIsShown) {
  Scadenze_Generazione_Automatica *g = apri();
  ASSERT_TRUE(g);
  for (QRadioButton *criterio : {g->opMensile, g->opSettimanale, g->opGiorno}) {
    SCOPED_TRACE(criterio->text().toStdString());
    criterio->setChecked(true);
    // Posted events are flushed a few times so the layout settles after the criterion changes what
    // is shown.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    for (QWidget *w : std::initializer_list<QWidget *>{g->GiornoMese, g->UltimoDelMese, g->alGiorno,
                                                       g->OgniXGiorni, g->nSettimane, g->GiorniSettimana[6]}) {
      if (!w->isVisible()) continue;
      SCOPED_TRACE(w->objectName().toStdString());
      // Each visible option must be at least as tall as its minimum size hint.
      EXPECT_GE(w->height(), w->minimumSizeHint().height());
    }
  }
  EXPECT_TRUE(g->lblInsieme->isVisible());
  EXPECT_EQ(g->lblInsieme->text(), "Nessun insieme di clienti scelto");
  treClienti(g);
  // The label counts the three clients of the chosen set.
  EXPECT_TRUE(g->lblInsieme->text().startsWith("Insieme clienti (3): ")) << g->lblInsieme->text().toStdString();
}

}  // namespace
