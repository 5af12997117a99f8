#include <QCheckBox>
#include <functional>

#include "dal/connection.h"
#include "registries/clienti.h"
#include "registries/dipendenti.h"
#include "registries/studio.h"
#include "registries_fixture.h"

namespace {

// A write the database refuses: the window stays in edit mode with what was typed, the
// failure's box is shown once, and the save is reported refused to the toolbar.
class ScritturaFallitaTest : public RegistriesTest {
 protected:
  void blocca(const QString &table, const QString &event) {
    db.refuseWrites(event, table, "scrittura bloccata");
  }
  void sblocca() { db.allowWrites(); }

  void expectFailureBox() {
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
    EXPECT_TRUE(boxes.last().text.contains("scrittura bloccata"));
    boxes.clear();
  }
};

TEST_F(ScritturaFallitaTest, ARefusedInsertKeepsTheRecordBeingEdited) {
  const struct {
    const char *window, *table, *value;
  } cases[] = {{"Categorie", "CATEGORIE", "Consulenza"},
               {"Divisioni", "DIVISION", "Paghe"},
               {"Tipi_Attivita", "LOOKUP_ITEM", "Sopralluogo"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    auto *w = open<RegistryEditor>(c.window);
    const qint64 before = count(c.table);
    blocca(c.table, "INSERT");
    click("Nuovo");
    auto *box = w->findChild<QLineEdit *>(QString(c.table) == "LOOKUP_ITEM" ? "Valore" : "Descrizione");
    box->setText(c.value);
    boxExpected();
    click("Salva");
    expectFailureBox();
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_FALSE(w->Dettaglio->isHidden());
    EXPECT_EQ(box->text(), c.value);
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_EQ(w->currentId(), 0);
    EXPECT_EQ(count(c.table), before);

    // Once the database takes it, the same "Salva" writes the record.
    sblocca();
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count(c.table), before + 1);
    EXPECT_NE(w->currentId(), 0);
    EXPECT_EQ(w->CList1->RecordID(), w->currentId());  // shown, locked
    EXPECT_TRUE(box->isReadOnly());
  }
}

// Two desks on one office: a client saved through the window on this desk is read by the other,
// and the other desk's client is listed here at the next search.
TEST_F(ScritturaFallitaTest, AClientSavedOnOneDeskIsFoundOnTheOther) {
  auto *w = open<Clienti>("Clienti");
  click("Nuovo");
  w->Ragione_Sociale->setText("Bianchi Srl");
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  DAL::Connection &altra = db.anotherDesk();
  DAL::Recordset rs = altra.query("SELECT CLIENTI_ID, TIPO_ANAGRAFICA FROM CLIENTI WHERE RAGIONE_SOCIALE='Bianchi Srl'");
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Fields(0).toInt(), w->currentId());
  EXPECT_EQ(rs.Fields(1).toString(), "cliente");

  ASSERT_FALSE(altra.exec("INSERT INTO CLIENTI (RAGIONE_SOCIALE, TIPO_ANAGRAFICA) VALUES ('Verdi Sas', 'cliente')"));
  w->Search->click();
  QStringList names;
  for (const CListItem &item : w->CList1->Items())
    if (item.Id() != 0) names << item.Text();
  EXPECT_EQ(names, (QStringList{"Bianchi Srl", "Verdi Sas"}));
  EXPECT_EQ(boxes.count(), 0);
}

// Another desk deletes the record this one is editing, or changes it: the save writes nothing,
// says so and keeps what was typed.
TEST_F(ScritturaFallitaTest, ARecordDeletedByAnotherDeskIsNotReportedSaved) {
  const qint32 id = insert("INSERT INTO EMPLOYEE (NOME, COGNOME, STATO) VALUES ('Mario', 'Rossi', -1)");
  auto *w = open<Dipendenti>("Dipendenti");
  DAL::Connection &altra = db.anotherDesk();
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "changed");
    clickRow(w, id);
    click("Modifica");
    w->Cellulare->setText("333 1234567");
    ASSERT_FALSE(altra.exec(deleted ? QString("DELETE FROM EMPLOYEE WHERE EMPLOYEE_ID=%1").arg(id)
                                    : QString("UPDATE EMPLOYEE SET COGNOME='Bianchi' WHERE EMPLOYEE_ID=%1").arg(id)));
    boxes.answer(deleted ? Ui::Answer::Ok : Ui::Answer::No);
    click("Salva");
    if (!deleted) {
      expectRecordChangedBox("Cognome");
      EXPECT_TRUE(Main::ErrOnSave);
      EXPECT_EQ(w->Cellulare->text(), "333 1234567");
      EXPECT_EQ(db.scalar("SELECT COGNOME || '|' || COALESCE(CELLULARE,'-') FROM EMPLOYEE").toString(), "Bianchi|-");
      click("Annulla");
      continue;
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8("Il record non esiste più: è stato eliminato da un altro "
                                                   "operatore. I dati inseriti non sono stati salvati."));
    boxes.clear();
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_FALSE(w->Dettaglio->isHidden());
    EXPECT_EQ(w->Cellulare->text(), "333 1234567");
    EXPECT_FALSE(w->Cellulare->isReadOnly());
    EXPECT_EQ(count("EMPLOYEE"), 0);
  }
}

// The same in a registry with its own save and in one the framework saves.
TEST_F(ScritturaFallitaTest, AnEditOfARowDeletedByAnotherDeskStaysInEdit) {
  const struct {
    const char *window, *table;
  } cases[] = {{"Divisioni", "DIVISION"}, {"Categorie", "CATEGORIE"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    const qint32 id = insert(QString("INSERT INTO %1 (DESCRIZIONE) VALUES ('Paghe')").arg(c.table));
    auto *w = open<RegistryEditor>(c.window);
    clickRow(w, id);
    click("Modifica");
    auto *box = w->findChild<QLineEdit *>("Descrizione");
    box->setText("Paghe e contributi");
    ASSERT_NO_FATAL_FAILURE(
        expectSaveRefusedAsDeleted(w->Dettaglio, QString("DELETE FROM %1 WHERE %1_ID=%2").arg(c.table).arg(id)));
    EXPECT_EQ(box->text(), "Paghe e contributi");
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_EQ(w->currentId(), id);
    EXPECT_EQ(count(c.table), 0);
  }
}

// Another desk saves the record this one has open in edit: this save writes nothing, names what
// the other changed and keeps the typing; "Sì" reads the record again, and the next save goes
// through, keeping the other desk's change.
TEST_F(ScritturaFallitaTest, ARecordChangedByAnotherDeskIsNeverOverwrittenUnseen) {
  const struct {
    const char *window, *table, *values, *change, *field, *reread;
  } cases[] = {
      {"Categorie", "CATEGORIE", "(DESCRIZIONE) VALUES ('Paghe')", "DESCRIZIONE='Contabilità'", "Descrizione",
       "Contabilità"},
      {"Divisioni", "DIVISION", "(DESCRIZIONE) VALUES ('Paghe')", "DESCRIZIONE='Contabilità'", "Descrizione",
       "Contabilità"},
      {"CostiFissi", "COSTI", "(DESCRIZIONE,COSTO) VALUES ('Paghe',1200.5)", "COSTO=1250.25", "Valore",
       "Paghe"},
  };
  DAL::Connection &altra = db.anotherDesk();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    const QString table = c.table;
    const qint32 id = insert(QString("INSERT INTO %1 %2").arg(table, c.values));
    const QString row = QString(" FROM %1 WHERE %1_ID=%2").arg(table).arg(id);
    const QVariant costo = table == "COSTI" ? QVariant(1250.25) : QVariant();
    auto *w = open<RegistryEditor>(c.window);
    auto *box = w->findChild<QLineEdit *>("Descrizione");
    clickRow(w, id);
    click("Modifica");
    box->selectAll();
    typeInto(box, "Paghe e contributi");
    ASSERT_FALSE(altra.exec(QString("UPDATE %1 SET %2 WHERE %1_ID=%3").arg(table, c.change).arg(id)));

    boxes.answer(Ui::Answer::No);
    click("Salva");
    expectRecordChangedBox(c.field);
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_EQ(box->text(), "Paghe e contributi");
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_EQ(db.scalar("SELECT DESCRIZIONE" + row).toString(), QString(c.reread));
    if (costo.isValid()) EXPECT_EQ(db.scalar("SELECT COSTO" + row).toDouble(), costo.toDouble());

    boxes.answer(Ui::Answer::Yes);
    click("Salva");
    expectRecordChangedBox(c.field);
    EXPECT_EQ(box->text(), QString(c.reread));
    EXPECT_FALSE(box->isReadOnly());
    if (costo.isValid()) EXPECT_EQ(w->findChild<QLineEdit *>("Costo")->text(), "1250,25");

    box->selectAll();
    typeInto(box, "Paghe e contributi");
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(Main::ErrOnSave);
    EXPECT_EQ(db.scalar("SELECT DESCRIZIONE" + row).toString(), "Paghe e contributi");
    if (costo.isValid()) EXPECT_EQ(db.scalar("SELECT COSTO" + row).toDouble(), costo.toDouble());
    EXPECT_TRUE(box->isReadOnly());
  }
}

// Another desk saves the record this one has open in "Modifica". Brought forward again with
// nothing typed, the window shows the record as stored, fields of either tab included, still
// editing, and its save goes through keeping the other desk's change. Brought forward with
// something typed, it keeps the typing and what it loaded: its save is refused, naming the change.
TEST_F(ScritturaFallitaTest, AnEditBroughtBackWithNothingTypedShowsTheRecordAsStored) {
  const struct {
    const char *window, *table, *values;
    const char *change, *field1, *value1, *field2, *value2;  // the other desk's first change, as shown
    const char *typed, *text, *stored;                       // this desk's typing, then saved
    const char *change2, *named;                             // the other desk's change under the typing
  } cases[] = {
      {"Categorie", "CATEGORIE", "(DESCRIZIONE) VALUES ('Paghe')", "DESCRIZIONE='Contabilità'", "Descrizione",
       "Contabilità", "Descrizione", "Contabilità", "Descrizione", "Paghe e contributi",
       "DESCRIZIONE='Paghe e contributi'", "DESCRIZIONE='Fisco'", "Descrizione"},
      {"Clienti", "CLIENTI", "(RAGIONE_SOCIALE, TIPO_ANAGRAFICA) VALUES ('Rossi Srl', 'Cliente')",
       "TELEFONO1='0521 1',CITTA_SPED='Modena'", "Telefono1", "0521 1", "Citta_SPed", "Modena", "Ragione_Sociale",
       "Rossi e Figli Srl", "RAGIONE_SOCIALE='Rossi e Figli Srl' AND TELEFONO1='0521 1' AND CITTA_SPED='Modena'",
       "TELEFONO1='0521 2'", "Telefono1"},
  };
  DAL::Connection &altra = db.anotherDesk();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    const QString table = c.table;
    const qint32 id = insert(QString("INSERT INTO %1 %2").arg(table, c.values));
    const QString where = QString("%1_ID=%2").arg(table).arg(id);
    auto *w = open<RegistryEditor>(c.window);
    auto *other = WindowRegistry::instance().show("Divisioni");
    ASSERT_TRUE(other);
    auto *field1 = w->findChild<QLineEdit *>(c.field1);
    auto *field2 = w->findChild<QLineEdit *>(c.field2);
    auto *typed = w->findChild<QLineEdit *>(c.typed);
    ASSERT_TRUE(field1 && field2 && typed);

    bringForward(w);
    clickRow(w, id);
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    ASSERT_FALSE(altra.exec(QString("UPDATE %1 SET %2 WHERE %3").arg(table, c.change, where)));
    bringForward(other);
    bringForward(w);
    EXPECT_EQ(field1->text(), QString(c.value1));
    EXPECT_EQ(field2->text(), QString(c.value2));
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_FALSE(typed->isReadOnly());
    typed->selectAll();
    typeInto(typed, c.text);
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    boxes.clear();
    EXPECT_FALSE(Main::ErrOnSave);
    EXPECT_EQ(count(table, where + " AND " + c.stored), 1);

    // Typed, the record stays as this desk has it.
    click("Modifica");
    typed->selectAll();
    typeInto(typed, "Altro");
    ASSERT_FALSE(altra.exec(QString("UPDATE %1 SET %2 WHERE %3").arg(table, c.change2, where)));
    bringForward(other);
    bringForward(w);
    EXPECT_EQ(typed->text(), "Altro");
    EXPECT_EQ(recordButtons(), "0011");
    boxes.answer(Ui::Answer::No);
    click("Salva");
    expectRecordChangedBox(c.named);
    EXPECT_EQ(typed->text(), "Altro");
    click("Annulla");
  }
}

TEST_F(ScritturaFallitaTest, ARefusedUpdateKeepsTheRecordBeingEdited) {
  const qint32 id = insert("INSERT INTO EMPLOYEE (NOME, COGNOME, STATO) VALUES ('Mario', 'Rossi', -1)");
  auto *w = open<Dipendenti>("Dipendenti");
  clickRow(w, id);
  click("Modifica");
  w->Cellulare->setText("333 1234567");
  blocca("EMPLOYEE", "UPDATE");
  boxExpected();
  click("Salva");
  expectFailureBox();
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Cellulare->text(), "333 1234567");
  EXPECT_EQ(w->currentId(), id);
  EXPECT_TRUE(db.scalar("SELECT Cellulare FROM EMPLOYEE").isNull());
}

TEST_F(ScritturaFallitaTest, ARefusedOfficeRowKeepsTheWindowAndTheConfiguration) {
  auto *w = open<Studio>("Studio");
  w->Applica_RA->setChecked(true);
  w->Percentuale_Ra->setText("20");
  blocca("STUDIO", "UPDATE");
  boxExpected();
  click("Salva");
  expectFailureBox();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Percentuale_Ra->text(), "20");
  EXPECT_EQ(PercentualeRa(), 0.0);  // not reloaded: nothing changed
}

}  // namespace
