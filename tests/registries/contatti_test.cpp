/*
 * Tests for the contacts list window and its detail window, driven as a user would drive them.
 * SetUp opens the list and keeps it in contatti, so every test relies on it running first. Each
 * test seeds CLIENTI rows with soggetto, refreshes or clicks, and then checks three things: the
 * names shown, read through listed(); the detail window, fetched with dettaglio(); and the stored
 * rows, read with count. Message boxes are captured in the fixture's boxes. A test that expects
 * none checks that its count is zero, and one that expects a box sets the answer first.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <set>

#include "controls/lookup.h"
#include "registries/clienti.h"
#include "registries/contatti.h"
#include "registries_fixture.h"
#include "ui/form.h"

namespace {

// Fixture that adds to RegistriesTest the open contacts window and helpers for seeding and reading
// it.
class ContattiTest : public RegistriesTest {
 protected:
  // A failed ASSERT here is fatal inside SetUp, so googletest skips the test body, and no test
  // runs with a null contatti.
  void SetUp() override {
    RegistriesTest::SetUp();
    click("GestioneContatti");
    contatti = qobject_cast<Contatti *>(WindowRegistry::instance().existing("Contatti"));
    ASSERT_TRUE(contatti);
  }
  // Inserts one subject and returns the id reported by the fixture's insert. An empty argument
  // becomes SQL NULL, so this helper can never store an empty string. Apostrophes are doubled:
  // "D'Amico" is written as 'D''Amico'.
  qint32 soggetto(const QString &nome, const QString &cognome = "", const QString &telefono = "",
                  const QString &tipo = "Contatto") {
    auto text = [](const QString &v) {
      return v.isEmpty() ? QString("NULL") : "'" + QString(v).replace("'", "''") + "'";
    };
    return insert(QString("INSERT INTO CLIENTI (RAGIONE_SOCIALE, COGNOME, TELEFONO1, TIPO_ANAGRAFICA) VALUES "
                          "(%1, %2, %3, %4)")
                      .arg(text(nome), text(cognome), text(telefono), text(tipo)));
  }
  // Returns the texts of the list items whose Id is not zero. As a set it ignores order and
  // duplicates, so the tests compare only which subjects are shown.
  std::set<QString> listed() const {
    std::set<QString> names;
    for (const CListItem &item : contatti->CList1->Items())
      if (item.Id() != 0) names.insert(item.Text());
    return names;
  }
  // FAIL returns from this helper alone, so the calling test goes on after a missing letter and
  // fails again at its next check.
  void lettera(const QString &letter) {
    for (QPushButton *b : contatti->Command1)
      if (b->text() == letter) return b->click();
    FAIL() << "no button " << letter.toStdString();
  }
  // Returns nullptr while no detail window of that type exists; tests use this to check that
  // selecting a row opens nothing.
  dettaglio_contatti *dettaglio() const {
    return qobject_cast<dettaglio_contatti *>(WindowRegistry::instance().existing("dettaglio_contatti"));
  }
  Contatti *contatti = nullptr;
};

// Four subjects of three kinds are seeded, and one of them is set to STATO 0; all four are listed,
// so neither kind nor state hides a row.
TEST_F(ContattiTest, TheListHoldsEverySubjectAndTheLettersFilterIt) {
  soggetto("Mario Srl");
  soggetto("mazzini snc", "", "", "Cliente");
  soggetto("Amici Sas", "", "", "Fornitore");
  soggetto("-");
  db.exec("UPDATE CLIENTI SET STATO=0 WHERE RAGIONE_SOCIALE='Amici Sas'");
  // Rows inserted after the window opened appear only after Refresh.
  contatti->CList1->Refresh();
  EXPECT_EQ(listed(), (std::set<QString>{"Mario Srl", "mazzini snc", "Amici Sas", "-"}));
  // ASSERT rather than EXPECT, because first() and last() on an empty list would be undefined.
  ASSERT_EQ(contatti->Command1.size(), 26);
  EXPECT_EQ(contatti->Command1.first()->text(), "A");
  EXPECT_EQ(contatti->Command1.last()->text(), "Z");

  lettera("M");
  // "mazzini snc" matches "M" as well, so the letter filter ignores case.
  EXPECT_EQ(listed(), (std::set<QString>{"Mario Srl", "mazzini snc"}));
  contatti->Cognome->setText("x");
  contatti->Search->click();
  // No seeded subject has a COGNOME, so the typed "x" empties the list.
  EXPECT_TRUE(listed().empty());
  lettera("A");  // a letter drops the typed conditions
  EXPECT_EQ(listed(), (std::set<QString>{"Amici Sas"}));
  lettera("Z");
  EXPECT_TRUE(listed().empty());
  // None of these steps may raise a message box.
  EXPECT_EQ(boxes.count(), 0);
}

// Checks the free-text search: every box that is filled must match, and empty boxes impose
// nothing.
TEST_F(ContattiTest, SearchMatchesEveryFilledBox) {
  soggetto("Studio Bianchi", "Bianchi", "0521 123456");
  soggetto("Bianchini Srl", "Bianchini", "02 998877");
  soggetto("Rossi Spa", "Rossi", "0521 654321");
  soggetto("Bianconi", "Bianconi", "333 1");
  soggetto("D'Amico Sas", "D'Amico", "");
  // Bianconi gets 0521 numbers only in Telefono2 and Cellulare. The first case then proves that
  // the phone box searches TELEFONO1 alone, since "bian" plus "0521" finds Studio Bianchi but not
  // Bianconi.
  db.exec("UPDATE CLIENTI SET Telefono2='0521 000', Cellulare='0521 111' WHERE COGNOME='Bianconi'");
  contatti->CList1->Refresh();
  // In the "srl" case, "Bianchini Srl" matches mid-text, so the company name matches anywhere.
  // "d'amico" finds "D'Amico Sas" despite the apostrophe and the case. "Luca" finds nothing
  // because no seeded row has a NOME.
  const struct {
    const char *ragione, *nome, *cognome, *telefono;
    std::set<QString> expected;
  } cases[] = {
      {"", "", "bian", "0521", {"Studio Bianchi"}},  // TELEFONO1 only
      {"", "", "bian", "", {"Studio Bianchi", "Bianchini Srl", "Bianconi"}},
      {"d'amico", "", "", "", {"D'Amico Sas"}},
      {"", "", "", "0521", {"Studio Bianchi", "Rossi Spa"}},
      {"srl", "", "bianchini", "02", {"Bianchini Srl"}},
      {"", "Luca", "", "", {}},
      {"", "", "", "", {"Studio Bianchi", "Bianchini Srl", "Rossi Spa", "Bianconi", "D'Amico Sas"}},
  };
  // Every pass sets all four boxes, so the text of an earlier case never carries over.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.ragione) + "|" + c.nome + "|" + c.cognome + "|" + c.telefono);
    contatti->Ragione_Soc->setText(c.ragione);
    contatti->Nome->setText(c.nome);
    contatti->Cognome->setText(c.cognome);
    contatti->telefono->setText(c.telefono);
    contatti->Search->click();
    EXPECT_EQ(listed(), c.expected);
  }
  EXPECT_EQ(boxes.count(), 0);
}

// With no Ragione_Sociale typed, the saved row stores "-". Stato starts checked, so the row is
// written with STATO -1, and the untouched Cognome is stored as NULL.
TEST_F(ContattiTest, ANewSubjectWithoutNameIsStoredAsADash) {
  click("Nuovo");
  dettaglio_contatti *d = dettaglio();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(WindowRegistry::instance().activeChild(), d);
  // The same button pattern reappears in later tests whenever a record is being edited.
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_TRUE(d->Stato->isChecked());
  EXPECT_FALSE(d->Nome->isReadOnly());
  EXPECT_EQ(d->tipo_anagrafica->currentText(), "Contatto");
  d->Nome->setText("Luca");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(count("CLIENTI",
                  "RAGIONE_SOCIALE='-' AND NOME='Luca' AND TIPO_ANAGRAFICA='Contatto' AND STATO=-1 "
                  "AND COGNOME IS NULL AND TIPOLOGIA_COMMERCIALE IS NULL"),
            1);
  EXPECT_EQ(listed(), std::set<QString>{"-"});
}

// A subject whose tipo_anagrafica is set to "Cliente" in this window is the only name the Clienti
// list shows afterwards.
TEST_F(ContattiTest, ASubjectSavedAsClienteIsAClient) {
  click("Nuovo");
  dettaglio_contatti *d = dettaglio();
  ASSERT_TRUE(d);
  d->Ragione_Sociale->setText("Neri Spa");
  d->tipo_anagrafica->setCurrentText("Cliente");
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  auto *clienti = open<Clienti>("Clienti");
  QStringList names;
  for (const CListItem &item : clienti->CList1->Items()) names << item.Text();
  EXPECT_EQ(names, QStringList{"Neri Spa"});
}

// Opening by Modifica shows the row locked; a second Modifica unlocks it. Saving rewrites only the
// form's fields, so FORFAIT, ESCLUDI_IVA and INDIRIZZO_SPED, which the form never shows, survive
// unchanged.
TEST_F(ContattiTest, ModificaOpensTheSubjectLockedThenEditableAndKeepsOtherColumns) {
  const qint32 id = soggetto("Gialli Srl", "Gialli", "0521 1", "Fornitore");
  db.exec(
      QString("UPDATE CLIENTI SET FORFAIT=500, ESCLUDI_IVA=-1, INDIRIZZO_SPED='Via Roma' WHERE CLIENTI_ID=%1")
          .arg(id));
  contatti->CList1->Refresh();
  // Only the selection changes here; the check that follows proves no detail window appears.
  contatti->CList1->setRecordID(id);  // a click only selects: the window has no Detail
  EXPECT_EQ(dettaglio(), nullptr);
  click("Modifica");
  dettaglio_contatti *d = dettaglio();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->Ragione_Sociale->text(), "Gialli Srl");
  EXPECT_EQ(d->tipo_anagrafica->currentText(), "Fornitore");
  EXPECT_TRUE(d->Ragione_Sociale->isReadOnly());

  click("Modifica");
  EXPECT_FALSE(d->Ragione_Sociale->isReadOnly());
  EXPECT_EQ(d->Cognome->text(), "Gialli");
  EXPECT_EQ(recordButtons(), "0011");
  d->Email->setText("info@gialli.it");
  // The cleared Cognome must come back as NULL, as the query below requires.
  d->Cognome->clear();
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  // Exactly one row remains, so the save updated the row instead of adding one.
  EXPECT_EQ(count("CLIENTI"), 1);
  EXPECT_EQ(count("CLIENTI",
                  "EMAIL='info@gialli.it' AND COGNOME IS NULL AND TIPO_ANAGRAFICA='Fornitore' "
                  "AND FORFAIT=500 AND ESCLUDI_IVA=-1 AND INDIRIZZO_SPED='Via Roma'"),
            1);
}

// Annulla after a Nuovo on the detail returns to the subject shown before, with its id and the
// locked fields. Annulla after editing reloads the stored text.
TEST_F(ContattiTest, AnnullaShowsTheSubjectShownBefore) {
  const qint32 id = soggetto("Viola Sas");
  contatti->CList1->Refresh();
  contatti->CList1->setRecordID(id);
  click("Modifica");
  dettaglio_contatti *d = dettaglio();
  ASSERT_TRUE(d);
  click("Nuovo");  // on the detail window
  // Nuovo clears the current id to 0 until a save assigns one.
  EXPECT_EQ(d->currentId(), 0);
  d->Ragione_Sociale->setText("Abbandonato");
  click("Annulla");
  EXPECT_EQ(d->currentId(), id);
  EXPECT_EQ(d->Ragione_Sociale->text(), "Viola Sas");
  EXPECT_TRUE(d->Ragione_Sociale->isReadOnly());

  // A change abandoned shows the stored row again.
  click("Modifica");
  d->Ragione_Sociale->setText("Cambiato");
  click("Annulla");
  EXPECT_EQ(d->Ragione_Sociale->text(), "Viola Sas");
  // Neither abandoned change wrote a row.
  EXPECT_EQ(count("CLIENTI"), 1);
}

// A refused INSERT keeps the detail open and editable with the typed text. Once writes are allowed
// again, a second Salva stores the row and the detail takes its new id.
TEST_F(ContattiTest, ARefusedWriteKeepsTheSubjectBeingEntered) {
  // The fake database rejects INSERTs into CLIENTI with this message, and the box must quote it.
  db.refuseWrites("INSERT", "CLIENTI", "scrittura bloccata");
  click("Nuovo");
  dettaglio_contatti *d = dettaglio();
  ASSERT_TRUE(d);
  d->Ragione_Sociale->setText("Arancio Srl");
  // Announces the error box so that the fixture does not treat it as unexpected.
  boxExpected();
  click("Salva");
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.contains("scrittura bloccata"));
  boxes.clear();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->Ragione_Sociale->text(), "Arancio Srl");
  EXPECT_FALSE(d->Ragione_Sociale->isReadOnly());
  EXPECT_EQ(recordButtons(), "0011");

  db.allowWrites();
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->currentId(),
            db.scalar("SELECT CLIENTI_ID FROM CLIENTI WHERE RAGIONE_SOCIALE='Arancio Srl'").toInt());
}

// A subject being typed in "Dettaglio Contatti", left for another window, then reached again from
// the list of "Gestione contatti": a double click on that subject brings it forward as typed; on
// another one the user is asked first, "No" keeping the typing, "Sì" showing the other subject.
TEST_F(ContattiTest, ASubjectBeingTypedIsKeptOrAskedForWhenTheListIsDoubleClicked) {
  // Each pass starts from the list on Verdi, edits its Cellulare and switches away through the
  // menu. It then double-clicks Verdi or Neri. Only the "Sì" answer discards the typing. The other
  // two cases keep it, then save it with Ctrl+S.
  const qint32 verdi = soggetto("Verdi Snc", "Verdi", "0521 2");
  const qint32 neri = soggetto("Neri Srl", "Neri", "0521 3");
  const QString domanda = "Le modifiche non salvate andranno perse. Passare comunque a un altro record?";
  const struct {
    const char *how;
    bool other;
    // Set only when other is true; the same-subject case never shows the question.
    Ui::Answer answer;  // to the question, when asked
  } cases[] = {
      {"the same subject", false, Ui::Answer::No},
      {"another subject, No", true, Ui::Answer::No},
      {"another subject, Sì", true, Ui::Answer::Yes},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.how);
    // The previous pass saved Cellulare and the last step cleared it, so the list is refreshed
    // before reselecting.
    contatti->CList1->Refresh();
    contatti->CList1->setRecordID(verdi);
    contatti->CList1->DoubleClick();
    dettaglio_contatti *d = dettaglio();
    ASSERT_TRUE(d && d->isVisible());
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    clickInText(d->Cellulare, -1);
    typeInto(d->Cellulare, "333 7777777");

    // Opening another window makes sure the detail is no longer the active child before the list
    // is reached again.
    main->menuItem("inserimentocliente")->trigger();
    ASSERT_NE(WindowRegistry::instance().activeChild(), d);
    main->menuItem("Gest_contatti")->trigger();
    ASSERT_EQ(WindowRegistry::instance().activeChild(), contatti);
    contatti->CList1->setRecordID(c.other ? neri : verdi);
    // The answer is queued before the double click, because the question box is shown while the
    // click is handled.
    if (c.other) boxes.answer(c.answer);
    contatti->CList1->DoubleClick();
    // Runs anything the double click queued on the event loop before the checks.
    QCoreApplication::processEvents();
    if (c.other) {
      expectBox(domanda, "Dettaglio Contatti", Ui::Icon::Question);
    } else {
      EXPECT_EQ(boxes.count(), 0);
    }
    EXPECT_EQ(WindowRegistry::instance().activeChild(), d);
    if (c.answer == Ui::Answer::Yes) {
      EXPECT_EQ(d->currentId(), neri);
      EXPECT_EQ(d->Ragione_Sociale->text(), "Neri Srl");
      EXPECT_TRUE(d->Cellulare->isReadOnly());
      EXPECT_EQ(recordButtons(), "1100");
      // Both rows still have a NULL Cellulare, so answering "Sì" dropped the typing without saving
      // it.
      EXPECT_EQ(count("CLIENTI", "Cellulare IS NULL"), 2);
      EXPECT_EQ(contatti->CList1->RecordID(), neri);
      continue;
    }
    EXPECT_EQ(d->currentId(), verdi);
    // After "No" the list selection goes back from Neri to Verdi.
    EXPECT_EQ(contatti->CList1->RecordID(), verdi);  // the list points at the subject kept
    EXPECT_EQ(d->Cellulare->text(), "333 7777777");
    EXPECT_FALSE(d->Cellulare->isReadOnly());
    EXPECT_EQ(recordButtons(), "0011");
    if (!c.other) shot("dettaglio_contatti_ripreso_con_quanto_digitato");
    pressKey(d->Cellulare, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("CLIENTI", QString("CLIENTI_ID=%1 AND Cellulare='333 7777777'").arg(verdi)), 1);
    // Resets both rows, so that the NULL count in a later "Sì" pass is 2.
    db.exec("UPDATE CLIENTI SET Cellulare=NULL");
  }
}

// The export window: shown modally, it hides itself once done.
class EsportazioneFinta : public Ui::Form {
 public:
  // Counts the shows across the test; the test resets it to 0 before use.
  static inline int shown = 0;

 protected:
  // The hide is deferred to a zero-delay timer so that the show finishes first; the modal show
  // then returns once the timer fires.
  void showEvent(QShowEvent *) override {
    ++shown;
    QTimer::singleShot(0, this, [this] { hide(); });
  }
};

// The export window is replaced by the fake. Answering No to the YesNo question leaves it unshown,
// and answering Yes shows it exactly once.
TEST_F(ContattiTest, TheExportRunsOnlyOnceConfirmed) {
  const char *question = "Esportare nella rubrica esterna i contatti della rubrica ?";
  EXPECT_EQ(contatti->Sincronizza->text(), "Esporta contatti");
  EsportazioneFinta::shown = 0;
  // Registered under the name the list's Sincronizza button opens, so the click reaches the fake
  // instead of the real export.
  WindowRegistry::instance().registerWindow(
      "Attesa_Sincronizzazione_Contatti", [] { return new EsportazioneFinta; },
      WindowRegistry::Kind::TopLevel);
  boxes.answer(Ui::Answer::No);
  contatti->Sincronizza->click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().buttons, Ui::Buttons::YesNo);
  boxes.clear();
  EXPECT_EQ(EsportazioneFinta::shown, 0);

  boxes.answer(Ui::Answer::Yes);
  contatti->Sincronizza->click();
  expectBox(question, "Sincronizzazione Agenda", Ui::Icon::None);
  EXPECT_EQ(EsportazioneFinta::shown, 1);
}

}  // namespace
