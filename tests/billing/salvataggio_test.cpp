/*
 * Tests the saving of billing documents: the per-type counters GetProgressivo proposes numbers
 * from, the numeroUsato check that refuses a number already taken, NumeroSql's formatting of
 * amounts, and SalvaDocumento writing a document's header, report links and totals together or not
 * at all. SetUp makes one client, one item and two reports, r1 and r2. nuovo builds an unsaved
 * Documento for that client that lists r1 twice. Each test reads back the stored rows, and the
 * last one cuts a Postgres connection at COMMIT to check that the reported outcome matches what
 * the server kept.
 */
#include <sys/socket.h>

#include "billing/salvataggio.h"
#include "billing_fixture.h"
#include "dal/dal.h"
#include "dal/pgsession.h"

using namespace Billing;

namespace {

class SalvataggioTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    cli = cliente("Alfa Srl");
    const qint32 v = voce("Prestazione", codiceIva("22", 22), true, true);
    r1 = rapportino(cli, v, 100, QDate(2024, 5, 2), true, true);
    r2 = rapportino(cli, v, 50);
  }
  // Leaves id untouched, and the tests save the result as a new document; setting id to a stored
  // document makes the save an edit of that row instead.
  Documento nuovo(const QString &tipo, qint64 numero) {
    Documento d;
    d.tipo = tipo;
    d.numero = numero;
    d.data = QDate(2024, 6, 1);
    d.cliente = cli;
    d.emessaDa = 7;
    d.rapportini = {r1, r2, r1};
    d.totaleDocumento = 154.5;
    d.totaleImponibile = 154.5;
    d.totaleIva = 33.99;
    d.ritenutaAcconto = 30;
    d.cassaPrevidenza = 4.5;
    return d;
  }
  qint32 cli = 0, r1 = 0, r2 = 0;
};

}  // namespace

// Asking for a number creates that type's counter row at 0 and proposes the stored value plus one,
// so 0 gives 1 and 3 gives 4. Asking does not advance the counter, and only the asked type's row
// is made.
TEST_F(SalvataggioTest, CountersAreMadeOnDemandAndProposeTheNextNumber) {
  EXPECT_EQ(GetProgressivo("Bozza"), 1);
  EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), 0);
  EXPECT_FALSE(progressivo("NUMERI_FATTURE").isValid());
  db.exec("UPDATE NUMERI_BOZZE SET PROGRESSIVO=3");
  EXPECT_EQ(GetProgressivo("Bozza"), 4);
  EXPECT_EQ(GetProgressivo(""), 4);  // no type: the drafts' counter
  EXPECT_EQ(GetProgressivo("Fattura"), 1);
  EXPECT_EQ(progressivo("NUMERI_FATTURE").toInt(), 0);
}

// Draft 5 and invoice 8 carry the fixture's date, which the oggi() rows treat as this year; drafts
// 6 and 2 are dated 2023. So draft 5 is used this year but free for invoices, or when escluso is
// bozza5 itself. Draft 6 is free this year but used in 2023. The last two rows differ only in
// number: bozza6 keeping 6 skips the check, while moving to 2 meets the 2023 draft 2.
TEST_F(SalvataggioTest, ANumberIsUsedOnlyBySameTypeDatedInTheDocumentsYearAndAnotherDocument) {
  const qint32 bozza5 = documento("Bozza", 5, cli, {});
  const qint32 bozza6 = documento("Bozza", 6, cli, {}, QDate(2023, 12, 31));
  documento("Fattura", 8, cli, {});
  documento("Bozza", 2, cli, {}, QDate(2023, 1, 1));
  documento("Bozza", 6, cli, {}, QDate(2023, 6, 1));  // numbered twice before the check existed
  const QDate y2023(2023, 4, 1);
  const struct {
    const char *tipo;
    qint64 numero;
    qint32 escluso;
    QDate data;
    bool usato;
  } cases[] = {
      {"Bozza", 5, 0, oggi(), true},
      {"", 5, 0, oggi(), true},
      {"Fattura", 5, 0, oggi(), false},
      {"Bozza", 5, bozza5, oggi(), false},
      {"Bozza", 6, 0, oggi(), false},
      {"Fattura", 8, 0, oggi(), true},
      {"Bozza", 8, 0, oggi(), false},
      // The document's own year, not the current one.
      {"Bozza", 6, 0, y2023, true},
      {"Bozza", 5, 0, y2023, false},
      // An earlier year's draft keeping its stored number: no check at all.
      {"Bozza", 6, bozza6, y2023, false},
      {"Bozza", 2, bozza6, y2023, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(QString("%1 %2 %3 %4").arg(c.tipo).arg(c.numero).arg(c.escluso).arg(c.data.year()).toStdString());
    EXPECT_EQ(numeroUsato(c.tipo, c.numero, c.escluso, c.data), c.usato);
  }
  EXPECT_EQ(messaggioNumeroUsato("Bozza"),
            "Numero documento per Bozza già utilizzato,impossibile duplicare bozze o fatture");

  // Saved again with its stored number while this year's draft 6 exists.
  documento("Bozza", 6, cli, {});
  // bozza6 is saved again with its 2023 date and number 6 while other drafts numbered 6 exist, one
  // this year and one in 2023; the save goes through and the row keeps 6.
  Documento d = nuovo("Bozza", 6);
  d.id = bozza6;
  d.data = QDate(2023, 12, 31);
  EXPECT_EQ(SalvaDocumento(d).stato, EsitoSalvataggio::Salvato);
  EXPECT_EQ(count("FATTURE", QString("FATTURE_ID=%1 AND NUMERO_DOCUMENTO=6").arg(bozza6)), 1);
}

// 79.80 / 100 * 4 is not exactly 3.192 in binary floating point. Keeping fifteen significant
// digits drops that noise, and the other cases show a point as separator and no trailing zeros.
TEST_F(SalvataggioTest, NumeroSqlKeepsFifteenDigitsWithADecimalPoint) {
  EXPECT_EQ(NumeroSql(79.80 / 100 * 4), "3.192");
  EXPECT_EQ(NumeroSql(18.25824), "18.25824");
  EXPECT_EQ(NumeroSql(1234567.5), "1234567.5");
  EXPECT_EQ(NumeroSql(0), "0");
  EXPECT_EQ(NumeroSql(-2.5), "-2.5");
}

TEST_F(SalvataggioTest, ANewDocumentIsWrittenWholeAndAdvancesItsCounterByOne) {
  GetProgressivo("Bozza");
  db.exec("UPDATE NUMERI_BOZZE SET PROGRESSIVO=3");
  // The draft counter stands at 3 and the document carries 7. After the save the counter reads 4,
  // so a save adds one to the stored value and does not copy the document's number.
  const EsitoSalvataggio e = SalvaDocumento(nuovo("Bozza", 7));
  ASSERT_EQ(e.stato, EsitoSalvataggio::Salvato);
  EXPECT_EQ(e.id, db.scalar("SELECT MAX(FATTURE_ID) FROM FATTURE").toInt());
  EXPECT_EQ(count("FATTURE", QString("FATTURE_ID=%1 AND NUMERO_DOCUMENTO=7 AND TIPO='Bozza' AND CLIENTE=%2 "
                                     "AND EMESSA_DA=7 AND DATA_DOCUMENTO=DateSerial(2024,6,1)")
                                 .arg(e.id)
                                 .arg(cli)),
            1);
  EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), 4);
  EXPECT_EQ(count("FATTURE_RAPPORTINI_RT", QString("FATTURA=%1").arg(e.id)), 2);  // r1 once
  EXPECT_EQ(
      count("FATTURE_TOTALI", QString("FATTURA=%1 AND TOTALE_DOCUMENTO=154.5 AND TOTALE_IMPONIBILE=154.5 AND "
                                      "TOTALE_IVA=33.99 AND RITENUTA_ACCONTO=30 AND CASSA_PREVIDENZA=4.5")
                                  .arg(e.id)),
      1);
  // After a successful save no report keeps CREATO_DA_PARCELLAZIONE set, whereas the refused save
  // in the next test leaves one at -1.
  EXPECT_EQ(count("RAPPORTINI", "CREATO_DA_PARCELLAZIONE<>0"), 0);

  // Saved again as edited: header rewritten, totals and links replaced, counter untouched.
  Documento d = nuovo("Bozza", 9);
  // Reusing e.id targets the row just written: 9 replaces 7, and the counter stays at 4.
  d.id = e.id;
  d.rapportini = {r2};
  d.totaleDocumento = 50;
  const EsitoSalvataggio again = SalvaDocumento(d);
  ASSERT_EQ(again.stato, EsitoSalvataggio::Salvato);
  EXPECT_EQ(again.id, e.id);
  EXPECT_EQ(count("FATTURE"), 1);
  EXPECT_EQ(db.scalar("SELECT NUMERO_DOCUMENTO FROM FATTURE").toInt(), 9);
  EXPECT_EQ(db.scalar("SELECT RAPPORTINO FROM FATTURE_RAPPORTINI_RT").toInt(), r2);
  EXPECT_EQ(count("FATTURE_RAPPORTINI_RT"), 1);
  EXPECT_EQ(count("FATTURE_TOTALI", "TOTALE_DOCUMENTO=50"), 1);
  EXPECT_EQ(count("FATTURE_TOTALI"), 1);
  EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), 4);
}

// A used number writes nothing and leaves the invoice counter at the 0 that GetProgressivo
// created.
TEST_F(SalvataggioTest, AUsedNumberOrARefusedStatementWritesNothing) {
  GetProgressivo("Fattura");
  documento("Fattura", 2, cli, {});
  EsitoSalvataggio e = SalvaDocumento(nuovo("Fattura", 2));
  EXPECT_EQ(e.stato, EsitoSalvataggio::NumeroUsato);
  EXPECT_EQ(count("FATTURE"), 1);
  EXPECT_EQ(progressivo("NUMERI_FATTURE").toInt(), 0);

  // This save is refused at its totals insert. FATTURE still holds only the first invoice and no
  // links exist, so nothing of the save was kept. The error carries the refused statement and the
  // database's message.
  db.refuseWrites("INSERT", "FATTURE_TOTALI", "disco pieno");
  e = SalvaDocumento(nuovo("Fattura", 3));
  EXPECT_EQ(e.stato, EsitoSalvataggio::Errore);
  ASSERT_TRUE(e.errore);
  EXPECT_TRUE(e.errore->description.contains("disco pieno"));
  EXPECT_TRUE(e.errore->statement.startsWith("INSERT INTO FATTURE_TOTALI"));
  EXPECT_EQ(count("FATTURE"), 1);
  EXPECT_EQ(count("FATTURE_RAPPORTINI_RT"), 0);
  EXPECT_EQ(progressivo("NUMERI_FATTURE").toInt(), 0);
  EXPECT_EQ(count("RAPPORTINI", "CREATO_DA_PARCELLAZIONE=-1"), 1);
  EXPECT_EQ(boxes.count(), 0);  // the caller shows the error
}

// The connection lost just as a save's COMMIT goes: the server may have stored the document or
// not. The desk asks it, and says what is true: saved (once, nothing to save again), or not saved
// (and saved whole when tried again, never twice).
TEST_F(SalvataggioTest, ASaveWhoseCommitGoesUnansweredIsToldAsTheServerKeptIt) {
  // Needs the session's socket and backend pid, which only the Postgres engine gives.
  if (TestDb::engine() != DAL::Engine::Postgres) GTEST_SKIP() << "a desk's connection to its server";
  GetProgressivo("Bozza");
  // The server answers the COMMIT only after a pause, so the socket shut for reading finds no
  // answer waiting there, however late the desk gets to read it.
  for (const char *sql : {"CREATE FUNCTION commit_lento() RETURNS trigger LANGUAGE plpgsql AS "
                          "$$BEGIN PERFORM pg_sleep(0.3); RETURN NULL; END$$",
                          "CREATE CONSTRAINT TRIGGER commit_lento AFTER INSERT ON fatture DEFERRABLE INITIALLY "
                          "DEFERRED FOR EACH ROW EXECUTE FUNCTION commit_lento()"})
    ASSERT_FALSE(db.db().execNative(sql)) << sql;
  // The first and third cases shut reading only, so the COMMIT still goes out; the middle one
  // shuts both ways, so it never leaves. The third repeats the first after a save was lost and
  // retried.
  const struct {
    const char *caso;
    int chiusura;  // what of the desk's socket is shut just before the COMMIT is sent
    bool salvato;
  } cases[] = {
      {"the COMMIT reaches the server, its answer never reaches the desk", SHUT_RD, true},
      {"the COMMIT never reaches the server", SHUT_RDWR, false},
      {"the answer lost once more", SHUT_RD, true},
  };
  // Each pass stores exactly one document, directly or on its retry. Headers, totals and the
  // counter all equal this count, and links equal twice it, since r1 and r2 each link once.
  int documenti = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caso);
    // Read on every pass, so the hook matches the backend serving this pass's save.
    const int pid = db.db().queryNative("SELECT pg_backend_pid()").Fields(0).toInt();
    bool tagliata = false;
    // The hook sees every statement sent. It acts only on this backend's COMMIT and records that
    // it fired, so a cut can be told from a save that never reached COMMIT.
    DAL::PgSession::setBeforeSending([&](const DAL::PgSession::Sending &s) {
      if (s.backendPid != pid || s.statement != "COMMIT") return;
      tagliata = true;
      ::shutdown(s.socket, c.chiusura);
    });
    // Numbers 20, 21 and 22 differ on each pass, so no save is refused as a used number.
    const Documento d = nuovo("Bozza", 20 + documenti);
    const EsitoSalvataggio e = SalvaDocumento(d);
    // Cleared at once: the lambda holds references to c and tagliata, which end with this pass,
    // and the retry below must reach its COMMIT uncut.
    DAL::PgSession::setBeforeSending(nullptr);
    EXPECT_TRUE(tagliata);
    EXPECT_FALSE(DAL::connection().inTransaction());
    if (c.salvato) {
      ASSERT_EQ(e.stato, EsitoSalvataggio::Salvato) << (e.errore ? e.errore->description.toStdString() : "");
      EXPECT_EQ(count("FATTURE", QString("FATTURE_ID=%1 AND NUMERO_DOCUMENTO=%2").arg(e.id).arg(d.numero)), 1);
    } else {
      ASSERT_EQ(e.stato, EsitoSalvataggio::Errore);
      ASSERT_TRUE(e.errore);
      EXPECT_TRUE(e.errore->description.contains("nessuna modifica è stata salvata")) << e.errore->description.toStdString();
      // Nothing of the lost save is found: headers and the counter still equal the earlier passes.
      EXPECT_EQ(count("FATTURE"), documenti);
      EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), documenti);
      // Tried again on the same desk: saved, once.
      ASSERT_EQ(SalvaDocumento(d).stato, EsitoSalvataggio::Salvato);
    }
    ++documenti;
    EXPECT_EQ(count("FATTURE"), documenti);
    EXPECT_EQ(count("FATTURE_TOTALI"), documenti);
    EXPECT_EQ(count("FATTURE_RAPPORTINI_RT"), 2 * documenti);
    EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), documenti);
  }
}
