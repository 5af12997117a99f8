#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/helpdialog.h"
#include "deadlines/gestionescadenze.h"
#include "deadlines_fixture.h"

namespace {

class GestioneTest : public DeadlinesTest {
 protected:
  void SetUp() override {
    DeadlinesTest::SetUp();
    alfa = cliente("Alfa Srl");
    iva = tipo("Dichiarazione IVA");
  }
  // The rows of the list: each deadline's id with the texts of its columns.
  static QMap<qint32, QStringList> righe(CList *list) {
    QMap<qint32, QStringList> rows;
    for (const CListItem &item : list->Items()) {
      if (item.Id() == 0) continue;
      QStringList columns{item.Text()};
      for (int k = 1; k <= 7; ++k) columns << item.SubItems(k);
      rows.insert(item.Id(), columns);
    }
    return rows;
  }
  qint32 alfa = 0, iva = 0;
};

// The client picker opened from the deadline's "...": the window system gives the picker the
// focus, the user types where it lands, and `during` goes on while the pick waits. A pick left
// open is ended after a while, so that a failing test cannot hang.
void pickClient(help *field, std::function<void(HelpDialog *, QWidget *focus)> during) {
  QTimer::singleShot(0, [during] {
    auto *dlg = qobject_cast<HelpDialog *>(WindowRegistry::instance().existing("HelpDialog"));
    ASSERT_TRUE(dlg && dlg->isVisible());
    QApplication::setActiveWindow(dlg);
    QWidget *focus = QApplication::focusWidget();
    during(dlg, focus && dlg->isAncestorOf(focus) ? focus : dlg);
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    ADD_FAILURE() << "the pick was still open";
    WindowRegistry::instance().existing("HelpDialog")->hide();
  });
  guard.start(3000);
  field->Bottone()->click();
}

// Tab from the deadline's date, the window's last control, goes round to its first one: the tick
// of the search's "Data da", whose box takes no keys until ticked and is no stop meanwhile. Ticked,
// the box is the next stop; Shift+Tab goes back the same way.
TEST_F(GestioneTest, TabFromTheDateGoesRoundToTheFirstControl) {
  auto *w = open<Gestione_Scadenze>("Gestione_Scadenze");
  ASSERT_TRUE(w);
  QApplication::setActiveWindow(main);
  click("Nuovo");
  QCoreApplication::processEvents();
  auto *tick = w->DataIni->findChild<QCheckBox *>("Spunta");
  ASSERT_TRUE(tick);
  ASSERT_FALSE(w->DataIni->isChecked());
  const auto press = [](Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    return QApplication::focusWidget();
  };
  w->Data->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), w->Data->editor());
  EXPECT_EQ(press(Qt::Key_Tab), tick);
  QWidget *next = press(Qt::Key_Tab);
  EXPECT_TRUE(next && w->srcResponsabile->isAncestorOf(next))
      << (next ? next->objectName().toStdString() : "");
  EXPECT_EQ(press(Qt::Key_Backtab), tick);
  EXPECT_EQ(press(Qt::Key_Backtab), w->Data->editor());

  EXPECT_EQ(press(Qt::Key_Tab), tick);
  press(Qt::Key_Space);
  ASSERT_TRUE(w->DataIni->isChecked());
  EXPECT_EQ(press(Qt::Key_Tab), w->DataIni->editor());
  EXPECT_EQ(press(Qt::Key_Backtab), tick);
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(GestioneTest, TheClientPickerFiltersWhatIsTypedAndPicksTheRowSeen) {
  HelpDialog::registerWindow();
  cliente("Bar Centrale di Gallo Paolo");
  const qint32 liquori = cliente("Liquori Rossi Snc");
  insert("INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE,NOME,STATO) VALUES ('Cliente','Zeta Sas','Alfa',-1)");
  auto *w = open<Gestione_Scadenze>("Gestione_Scadenze");
  ASSERT_TRUE(w);
  click("Nuovo");
  pickClient(w->Cliente, [](HelpDialog *dlg, QWidget *focus) {
    EXPECT_EQ(focus, dlg->Ragione_Soc);
    QTest::keyClicks(focus, "Alfa");
    EXPECT_EQ(dlg->Ragione_Soc->text(), "Alfa");
    QTest::keyClick(focus, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg, Qt::Key_Return);
  });
  EXPECT_EQ(w->Cliente->GetValue(), alfa);
  EXPECT_EQ(w->Cliente->laBEL()->text(), "Alfa Srl");

  // Opened again, the search starts clean: what is typed is all the filter holds.
  pickClient(w->Cliente, [](HelpDialog *dlg, QWidget *focus) {
    for (QLineEdit *box : {dlg->srcNome, dlg->srcCognome, dlg->Ragione_Soc})
      EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
    EXPECT_EQ(dlg->CList1->count(), 4);
    EXPECT_EQ(focus, dlg->Ragione_Soc);
    QTest::keyClicks(focus, "Liq");
    EXPECT_EQ(dlg->Ragione_Soc->text(), "Liq");
    EXPECT_EQ(dlg->CList1->count(), 1);
    QTest::keyClick(focus, Qt::Key_Return);
  });
  EXPECT_EQ(w->Cliente->GetValue(), liquori);
  EXPECT_EQ(boxes.count(), 0);
}

// A search window has no record to save: a field picked with the mouse, the row clicked and then
// double-clicked, leaves "Salva" and "Annulla" off.
TEST_F(GestioneTest, APickInASearchWindowLightsNoRecordButton) {
  HelpDialog::registerWindow();
  for (const char *name : {"Scadenze_Generazione_Automatica", "Scadenze_Eliminazione"}) {
    SCOPED_TRACE(name);
    QWidget *w = open<QWidget>(name);
    ASSERT_TRUE(w);
    const QString before = recordButtons();
    auto *field = w->findChild<help *>("Tipo");
    ASSERT_TRUE(field);
    pickClient(field, [this](HelpDialog *dlg, QWidget *) {
      dlg->CList1->setSelIndex(dlg->CList1->IndexOf(iva));
      dlg->CList1->Click();
      dlg->CList1->DoubleClick();
    });
    EXPECT_EQ(field->GetValue(), iva);
    EXPECT_EQ(recordButtons(), before);
    EXPECT_FALSE(on("Salva") || on("Annulla"));
  }
}

TEST_F(GestioneTest, ANewDeadlineNeedsClientTypeAndDescriptionAndMayHaveNoResponsible) {
  auto *w = open<Gestione_Scadenze>("Gestione_Scadenze");
  click("Nuovo");
  EXPECT_EQ(w->Data->date(), oggi());
  w->Descrizione->setText("Dichiarazione annuale");
  w->Tipo->SetValue(iva);
  w->Data->setValue(QDate(2024, 3, 16));
  boxExpected();
  click("Salva");
  expectBox("I Campi \"Cliente,Tipo Scadenza, Data Scadenza e descrizione\" sono obbligatori",
            "Campi Obbligatori");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_FALSE(on("Cerca"));
  EXPECT_EQ(count("SCADENZE"), 0);

  w->Cliente->SetValue(alfa);
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(count("SCADENZE"), 1);
  const qint32 id = db.scalar("SELECT SCADENZE_ID FROM SCADENZE").toInt();
  EXPECT_EQ(w->currentId(), id);
  EXPECT_EQ(count("SCADENZE", QString("CLIENTE=%1 AND TIPO=%2 AND DATA='2024-03-16' AND "
                                      "DESCRIZIONE='Dichiarazione annuale' AND RESPONSABILE IS NULL AND "
                                      "ESEGUITA_IL IS NULL AND VERIFICATA_DA IS NULL")
                                  .arg(alfa)
                                  .arg(iva)),
            1);
  const auto rows = righe(w->CList1);
  ASSERT_TRUE(rows.contains(id));
  EXPECT_EQ(rows[id][1], "Dichiarazione IVA");
  EXPECT_EQ(rows[id][2], "Alfa Srl");
  EXPECT_EQ(rows[id][7], "");  // no responsible employee
}

// After "Salva" the deadline saved is the row highlighted and its detail shows it, locked: a new
// one and one edited alike.
TEST_F(GestioneTest, TheDeadlineJustSavedIsHighlightedWithItsDetailShownLocked) {
  auto *w = open<Gestione_Scadenze>("Gestione_Scadenze");
  click("Nuovo");
  typeInto(w->Descrizione, "Dichiarazione annuale");
  w->Cliente->SetValue(alfa);
  w->Tipo->SetValue(iva);
  w->Data->setValue(QDate(2024, 3, 16));
  const auto shown = [&](const char *what, const QString &descrizione) {
    SCOPED_TRACE(what);
    EXPECT_EQ(boxes.count(), 0);
    const qint32 id = db.scalar("SELECT SCADENZE_ID FROM SCADENZE").toInt();
    ASSERT_NE(id, 0);
    EXPECT_EQ(w->CList1->RecordID(), id);
    EXPECT_FALSE(w->Dettaglio->isHidden());
    EXPECT_EQ(w->Descrizione->text(), descrizione);
    EXPECT_TRUE(w->Descrizione->isReadOnly());
    EXPECT_EQ(w->Cliente->GetValue(), alfa);
    EXPECT_EQ(w->Data->date(), QDate(2024, 3, 16));
    EXPECT_EQ(recordButtons(), "1100");
  };
  click("Salva");
  shown("new", "Dichiarazione annuale");
  shot("windows-shot-scadenza");

  click("Modifica");
  w->Descrizione->selectAll();
  typeInto(w->Descrizione, "Dichiarazione rivista");
  click("Salva");
  shown("edited", "Dichiarazione rivista");
}

// A day half typed in a deadline stays as typed while the window is without the keyboard (another
// program in front, minimised, a menu, the program's own box, its own ▁ in the frame): the rest,
// typed wherever the keyboard is, makes the day the deadline stores, and the deadline is the one
// typed in one go, its description untouched.
TEST_F(GestioneTest, ADayHalfTypedWhileTheWindowWasAwayIsTheOneStoredWhenFinished) {
  auto *w = open<Gestione_Scadenze>("Gestione_Scadenze");
  ASSERT_TRUE(w);
  // The deadline as the user enters it, `typeDay` typing its day: the row stored, then deleted.
  const auto enter = [&](const auto &typeDay) {
    click("Nuovo");
    typeInto(w->Descrizione, "Dichiarazione annuale");
    w->Cliente->SetValue(alfa);
    w->Tipo->SetValue(iva);
    w->Data->setValue(QDate(2024, 3, 16));
    typeDay();
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    boxes.clear();
    const QVariantMap row = db.row("SELECT * FROM SCADENZE");
    db.exec("DELETE FROM SCADENZE");
    return row;
  };
  const QVariantMap meant = enter([&] {
    clickInText(w->Data->editor(), -1);
    typeInto(w->Data->editor(), "18/03/2025");
  });
  EXPECT_EQ(meant.value("DATA").toDate(), QDate(2025, 3, 18));
  EXPECT_EQ(meant.value("DESCRIZIONE").toString(), "Dichiarazione annuale");
  for (const Interruption &i : kFrameInterruptions) {
    SCOPED_TRACE(i.name);
    expectSameRow(enter([&] { typeInterrupted(w->Data->editor(), "18/03", i.how, "/2025"); }), meant,
                  {"SCADENZE_ID"});
  }
}

TEST_F(GestioneTest, AVerifiedDeadlineIsNeitherEditedNorSavedAndAnExecutedOneKeepsItsStamps) {
  const qint32 verificata = scadenza(alfa, iva, QDate(2024, 3, 5), "Verificata", QString::number(dipendente),
                                     "'2024-03-04'", QString::number(supervisore), "'2024-03-05'");
  const qint32 eseguita =
      scadenza(alfa, iva, QDate(2024, 3, 8), "Eseguita", QString::number(dipendente), "'2024-03-07'");
  auto *w = open<Gestione_Scadenze>("Gestione_Scadenze");
  w->Refresh->click();  // preloaded at login, before these deadlines were written

  w->CList1->setRecordID(verificata);
  boxExpected();
  click("Modifica");
  expectBox("Scadenza verificata,modifica impossibile", "Blocco Scadenza");
  EXPECT_TRUE(w->Descrizione->isReadOnly());
  ASSERT_TRUE(on("Salva"));  // the toolbar takes a refusal for no failure
  boxExpected();
  click("Salva");
  expectBox("Scadenza verificata,modifica impossibile", "Blocco Scadenza");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(count("SCADENZE", QString("SCADENZE_ID=%1 AND DESCRIZIONE='Verificata' AND DATA='2024-03-05' AND "
                                      "VERIFICATA_DA=%2")
                                  .arg(verificata)
                                  .arg(supervisore)),
            1);

  w->CList1->setRecordID(eseguita);
  click("Modifica");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(w->Descrizione->text(), "Eseguita");
  w->Descrizione->setText("Eseguita, rivista");
  w->Responsabile->SetValue(collega);
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(
      count("SCADENZE", QString("SCADENZE_ID=%1 AND DESCRIZIONE='Eseguita, rivista' AND RESPONSABILE=%2 "
                                "AND ESEGUITA_DA=%3 AND ESEGUITA_IL='2024-03-07' AND VERIFICATA_DA IS NULL")
                            .arg(eseguita)
                            .arg(collega)
                            .arg(dipendente)),
      1);
}

TEST_F(GestioneTest, ModificaEditsTheDeadlineShownOrJustSavedAndNothingWithoutOne) {
  const qint32 altra = scadenza(alfa, iva, QDate(2024, 3, 20), "Altra");
  auto *w = open<Gestione_Scadenze>("Gestione_Scadenze");
  click("Modifica");  // nothing loaded yet
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_EQ(boxes.count(), 0);

  click("Nuovo");
  w->Descrizione->setText("Nuova");
  w->Cliente->SetValue(alfa);
  w->Tipo->SetValue(iva);
  click("Salva");
  const qint32 nuova = w->currentId();
  ASSERT_NE(nuova, 0);
  ASSERT_NE(nuova, altra);
  click("Modifica");
  EXPECT_EQ(w->Descrizione->text(), "Nuova");
  w->Descrizione->setText("Nuova, corretta");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(colonna("DESCRIZIONE", nuova).toString(), "Nuova, corretta");
  EXPECT_EQ(colonna("DESCRIZIONE", altra).toString(), "Altra");
  EXPECT_EQ(count("SCADENZE"), 2);
}

// The list reads in the order of entry, on the file and on a server alike, and a row keeps its
// place when it is executed or edited (a server moves an updated row to the end of its table).
TEST_F(GestioneTest, TheListKeepsTheOrderOfEntryWhateverHappensToARow) {
  const qint32 beta = cliente("Beta Snc");
  const qint32 a1 = scadenza(alfa, iva, QDate(2024, 5, 10), "Primo");
  const qint32 b1 = scadenza(beta, iva, QDate(2024, 3, 1), "Beta");
  const qint32 a2 = scadenza(alfa, iva, QDate(2024, 1, 5), "Secondo");
  const qint32 a3 = scadenza(alfa, iva, QDate(2024, 2, 1), "Terzo");
  auto *w = open<Gestione_Scadenze>("Gestione_Scadenze");
  const QList<qint32> inOrdine{a1, b1, a2, a3};
  const auto elenco = [w] {
    QList<qint32> ids;
    for (const CListItem &item : w->CList1->Items())
      if (item.Id() != 0) ids << item.Id();
    return ids;
  };
  w->Refresh->click();
  EXPECT_EQ(elenco(), inOrdine);
  db.exec(QString("UPDATE SCADENZE SET ESEGUITA_DA=%1,ESEGUITA_IL=DateSerial(2024,3,10) WHERE SCADENZE_ID=%2")
              .arg(dipendente)
              .arg(a1));
  db.exec(QString("UPDATE SCADENZE SET DESCRIZIONE='Secondo, corretto' WHERE SCADENZE_ID=%1").arg(a2));
  w->Refresh->click();
  EXPECT_EQ(elenco(), inOrdine);
}

TEST_F(GestioneTest, TheSearchFiltersByDateResponsibleAndTheClientsClassification) {
  const qint32 ordinaria = insert("INSERT INTO TIPI_CONTABILITA (DESCRIZIONE) VALUES ('Ordinaria')");
  const qint32 beta = cliente("Beta Snc");
  db.exec(QString("UPDATE CLIENTI SET TIPO_CONTABILITA=%1 WHERE CLIENTI_ID=%2").arg(ordinaria).arg(beta));
  const qint32 s15 = scadenza(alfa, iva, QDate(2024, 3, 15), "Quindici");
  const qint32 s16 = scadenza(alfa, iva, QDate(2024, 3, 16), "Sedici", "NULL", "NULL", "NULL", "NULL",
                              QString::number(dipendente));
  const qint32 beta16 = scadenza(beta, iva, QDate(2024, 4, 16), "Beta");
  const qint32 senzaTipo = scadenza(beta, 999, QDate(2024, 4, 20), "Tipo mancante");
  auto *w = open<Gestione_Scadenze>("Gestione_Scadenze");
  w->Refresh->click();  // preloaded at login, before these deadlines were written
  EXPECT_EQ(righe(w->CList1).keys(), (QList<qint32>{s15, s16, beta16}));
  Q_UNUSED(senzaTipo);

  const struct {
    const char *caso;
    QDate dal;
    qint32 responsabile, contabilita;
    QList<qint32> attese;
  } cases[] = {
      {"data da 16/03/2024", QDate(2024, 3, 16), 0, 0, {s16, beta16}},
      {"responsabile", QDate(), dipendente, 0, {s16}},
      {"tipo contabilità", QDate(), 0, ordinaria, {beta16}},
      {"nessun filtro", QDate(), 0, 0, {s15, s16, beta16}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caso);
    w->DataIni->setValue(c.dal.isValid() ? QVariant(c.dal) : QVariant());
    w->srcResponsabile->SetValue(c.responsabile);
    w->Tipo_Contabilita->SetValue(c.contabilita);
    w->Refresh->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(righe(w->CList1).keys(), c.attese);
  }
}

}  // namespace
