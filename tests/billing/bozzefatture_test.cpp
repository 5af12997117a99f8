#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>

#include "billing/bozzefatture.h"
#include "billing/stampadocumento.h"
#include "billing/wizardparcellazione.h"
#include "billing_fixture.h"
#include "faultydisk.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/dal.h"
#include "dal/money.h"
#include "services/costicliente.h"
#include "statements.h"

namespace {

class BozzeFattureTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    impiegato = insert("INSERT INTO EMPLOYEE (NOME,COGNOME) VALUES ('Anna','Rossi')");
    iva20 = codiceIva("20", 20);
    onorari = voce("Prestazione", iva20, true, true, "Consulenza");
    alfa = cliente("Alfa Srl");
    beta = cliente("Beta Spa");
  }
  // A report of an employee, as every report of the office has one.
  qint32 rap(qint32 cliente, qint32 voce, double importo, QDate data = QDate(2024, 5, 2)) {
    const qint32 r = rapportino(cliente, voce, importo, data);
    db.exec(QString("UPDATE RAPPORTINI SET EMPLOYEE_ID=%1,TEMPO_IMPIEGATO='01:30:00' WHERE RAPPORTINI_ID=%2")
                .arg(impiegato)
                .arg(r));
    return r;
  }
  // A saved document as the wizard leaves it: issued by an employee, with its totals row.
  qint32 doc(const QString &tipo, qint64 numero, qint32 cliente, QDate data,
             const QList<qint32> &rapportini = {}, double totale = 100) {
    const qint32 d = documento(tipo, numero, cliente, rapportini, data);
    db.exec(QString("UPDATE FATTURE SET EMESSA_DA=%1 WHERE FATTURE_ID=%2").arg(impiegato).arg(d));
    db.exec(QString("INSERT INTO FATTURE_TOTALI (FATTURA,TOTALE_DOCUMENTO,TOTALE_IMPONIBILE,TOTALE_IVA,"
                    "RITENUTA_ACCONTO,CASSA_PREVIDENZA) VALUES (%1,%2,%3,%4,%5,%6)")
                .arg(d)
                .arg(totale)
                .arg(totale + 2)
                .arg(totale / 5)
                .arg(totale / 10)
                .arg(2));
    return d;
  }
  // The window from its menu entry, as the user opens it.
  template <class W>
  W *apri(const char *voce, const char *nome) {
    QAction *entry = main->menuItem(voce);
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    return qobject_cast<W *>(WindowRegistry::instance().existing(nome));
  }
  Bozze *bozze() { return apri<Bozze>("mnBozze", "Bozze"); }
  Fatture *fatture() { return apri<Fatture>("mnFatture", "Fatture"); }

  static QList<qint32> ids(const CList *list) {
    QList<qint32> out;
    for (const CListItem &it : list->Items()) out << it.Id();
    return out;
  }
  static QStringList colonna(QTreeWidget *list, int c) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(c);
    return out;
  }
  // A click on the document's row of the list.
  static void scegli(ElencoDocumenti *w, qint32 id) {
    w->CList1->setRecordID(id);
    ASSERT_EQ(w->currentId(), id);
  }
  QString recordButtons() const {
    QString s;
    for (const char *k : {"Nuovo", "Modifica", "Salva", "Annulla", "Cerca"})
      s += main->Toolbar1()->isOn(QString::fromLatin1(k)) ? "1" : "0";
    return s;
  }
  Wizard_Parcellazione *wizard() {
    return qobject_cast<Wizard_Parcellazione *>(WindowRegistry::instance().existing("Wizard_Parcellazione"));
  }
  // The reports the wizard offers a new draft of the client.
  QList<int> offerti(qint32 cliente) {
    QAction *entry = main->menuItem("mnParcellazione");
    entry->trigger();
    Wizard_Parcellazione *w = wizard();
    w->Tipo->SetValue("Bozza");
    w->Cliente->SetValue(cliente);
    w->NextStep_Click();
    QList<int> out;
    for (int i = 0; i < w->LstRapportini->topLevelItemCount(); ++i)
      out << w->LstRapportini->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    WindowRegistry::instance().unload("Wizard_Parcellazione");
    return out;
  }
  qint64 righeDocumento(qint32 d) {
    const QString id = QString::number(d);
    return count("FATTURE", "FATTURE_ID=" + id) + count("FATTURE_TOTALI", "FATTURA=" + id) +
           count("FATTURE_RAPPORTINI_RT", "FATTURA=" + id);
  }

  qint32 impiegato = 0, iva20 = 0, onorari = 0, alfa = 0, beta = 0;
};

}  // namespace

TEST_F(BozzeFattureTest, DraftsNewestFirstAndTheSearchByClientAndDates) {
  const qint32 vecchia = doc("Bozza", 1, alfa, QDate(2024, 3, 1), {}, 11);
  const qint32 dueAlfa = doc("Bozza", 2, alfa, QDate(2024, 5, 1), {}, 22);
  const qint32 treBeta = doc("Bozza", 3, beta, QDate(2024, 5, 1), {}, 33);
  doc("Fattura", 9, alfa, QDate(2024, 5, 2));
  const qint32 senzaTotali = documento("Bozza", 8, alfa, {}, QDate(2024, 5, 3));
  db.exec(QString("UPDATE FATTURE SET EMESSA_DA=%1 WHERE FATTURE_ID=%2").arg(impiegato).arg(senzaTotali));

  Bozze *w = bozze();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Bozze");
  EXPECT_EQ(ids(w->CList1), QList<qint32>({treBeta, dueAlfa, vecchia}));
  QAbstractItemModel *m = w->CList1->ListView()->model();
  QStringList titoli;
  for (int c = 0; c < m->columnCount(); ++c) titoli << m->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titoli.join("|"), "Num doc|Data doc|Cliente|Totale netto");  // the list's rule for names
  EXPECT_EQ(w->CList1->ListItem(1).SubItems(3), "33,00");
  EXPECT_EQ(recordButtons(), "11000");
  EXPECT_TRUE(w->btnAnnulla->isHidden());
  // The search dates show today, unticked, and take any past date.
  EXPECT_TRUE(w->Dataini->Value().isNull());
  EXPECT_EQ(w->DataFine->date(), oggi());

  w->srcCliente->SetValue(alfa);
  w->Dataini->setValue(QDate(2024, 4, 1));
  w->DataFine->setValue(QDate(2024, 5, 1));
  w->Search_Click();
  EXPECT_EQ(ids(w->CList1), QList<qint32>({dueAlfa}));

  scegli(w, dueAlfa);
  EXPECT_EQ(w->Numero_Documento->text(), "2");
  EXPECT_EQ(w->Cliente->GetValue(), alfa);
  EXPECT_EQ(w->Totale_Documento->text(), "22,00");
  EXPECT_TRUE(w->Numero_Documento->isReadOnly());
  EXPECT_FALSE(w->btnAnnulla->isHidden());
  EXPECT_EQ(recordButtons(), "11000");

  // A document saved and printed meanwhile: the list on screen shows it, still filtered.
  const qint32 nuova = doc("Bozza", 4, alfa, QDate(2024, 4, 20));
  doc("Bozza", 5, beta, QDate(2024, 4, 20));
  dteBozzeFatture::instance().AppliFilter(nuova, alfa);
  dtrBozzeFatture::instance().MakeReport(DAL::GetEsclusioniCliente(QString::number(alfa)));
  EXPECT_EQ(ids(w->CList1), QList<qint32>({dueAlfa, nuova}));
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BozzeFattureTest, ADraftIsRebuiltOnlyWhileItsReportsAreInNoOtherDocument) {
  const qint32 fatturato = rap(alfa, onorari, 100);
  const qint32 libero = rap(alfa, onorari, 50);
  const qint32 giaFatturata = doc("Bozza", 1, alfa, QDate(2024, 5, 1), {fatturato});
  doc("Fattura", 1, alfa, QDate(2024, 5, 2), {fatturato});
  const qint32 libera = doc("Bozza", 2, alfa, QDate(2024, 5, 3), {libero});

  Bozze *w = bozze();
  scegli(w, giaFatturata);
  boxExpected();
  main->Toolbar1_ButtonClick("Modifica");
  expectBox("Bozza già fatturata,modifica impossibile", "Bozza non modificabile");
  EXPECT_FALSE(wizard() && wizard()->isVisible());
  EXPECT_FALSE(w->CanEdit());

  scegli(w, libera);
  EXPECT_TRUE(w->CanEdit());
  w->CList1->DoubleClick();
  ASSERT_TRUE(wizard() && wizard()->isVisible());
  EXPECT_EQ(wizard()->Fatture_Id(), libera);
  EXPECT_EQ(wizard()->Numero_Documento->text(), "2");
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BozzeFattureTest, DeletingADraftFreesItsReportsOrLeavesItWhole) {
  db.exec("INSERT INTO NUMERI_BOZZE VALUES (2024,7)");
  const qint32 r = rap(alfa, onorari, 100);
  const qint32 d = doc("Bozza", 7, alfa, QDate(2024, 5, 1), {r});
  EXPECT_EQ(offerti(alfa), QList<int>());
  Bozze *w = bozze();
  scegli(w, d);

  // No keeps it; a failing delete of the links leaves it whole and says so.
  boxes.answer(Ui::Answer::No);
  w->btnAnnulla_Click();
  expectBox("La bozza sta per essere eliminata,continuare", "Annullamento Bozza", Ui::Icon::Question);
  db.refuseWrites("DELETE", "FATTURE_RAPPORTINI_RT", "bloccato");
  boxes.answer(Ui::Answer::Yes);
  boxExpected();
  w->btnAnnulla_Click();
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  boxes.clear();
  EXPECT_EQ(righeDocumento(d), 3);
  EXPECT_EQ(w->currentId(), d);

  db.allowWrites();
  boxes.answer(Ui::Answer::Yes);
  w->btnAnnulla_Click();
  boxes.clear();
  EXPECT_EQ(righeDocumento(d), 0);
  EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), 7);
  EXPECT_EQ(w->currentId(), 0);
  EXPECT_TRUE(w->btnAnnulla->isHidden());
  EXPECT_TRUE(w->Numero_Documento->text().isEmpty());
  EXPECT_EQ(w->CList1->RecordID(), 0);
  EXPECT_EQ(offerti(alfa), QList<int>({r}));
}

// With the disk full the deletion's commit fails: the query box, the invoice whole, the program on.
TEST_F(BozzeFattureTest, DeletingAnInvoiceOnAFullDiskLeavesItWholeAndSaysSo) {
  db.exec("INSERT INTO NUMERI_FATTURE VALUES (2006,12)");
  const qint32 r = rap(alfa, onorari, 100, QDate(2006, 3, 1));
  const qint32 f = doc("Fattura", 12, alfa, QDate(2006, 3, 10), {r});
  Fatture *w = fatture();
  scegli(w, f);
  DAL::ChiudiConnessione();
  FaultyDisk disk;
  DAL::connection();
  disk.setFull(true);
  boxes.answer(Ui::Answer::Yes);
  boxExpected();
  w->btnAnnulla_Click();
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : Spazio su disco esaurito"))
      << boxes.last().text.toStdString();
  boxes.clear();
  disk.setFull(false);
  EXPECT_EQ(righeDocumento(f), 3);
  EXPECT_EQ(count("FATTURE_ANNULLATE"), 0);
  EXPECT_EQ(w->currentId(), f);
}

// A backup of the office put back with cp over the open file: the draft's save is refused with the
// query box that says so. The backup is the state the log started from, so the office opened again,
// every desk closed, is the office as it was before the copy, every save told saved in it.
TEST_F(BozzeFattureTest, ADraftIsNotSavedIntoABackupPutBackOverTheOpenFile) {
  const qint32 d = doc("Bozza", 4, alfa, QDate(2024, 5, 1));
  db.db().waitForLogMoves();
  ASSERT_FALSE(db.db().execNative("PRAGMA wal_checkpoint(TRUNCATE)"));
  QFile backup(db.path());
  ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
  const QByteArray bytes = backup.readAll();
  backup.close();
  db.exec(QString("UPDATE FATTURE SET NUMERO_DOCUMENTO=5 WHERE FATTURE_ID=%1").arg(d));
  db.db().waitForLogMoves();  // the save that started the log has it moved into the file
  Bozze *w = bozze();
  scegli(w, d);
  w->Numero_Documento->setText("9");
  QFile file(db.path());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));  // as cp writes it: the same file, truncated
  ASSERT_TRUE(file.resize(0));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();
  boxExpected();
  w->SaveRow();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith(
      QString::fromUtf8("Errore nell'esecuzione della query : Il file del database è stato sostituito o spostato")))
      << boxes.last().text.toStdString();
  boxes.clear();
  EXPECT_TRUE(Main::ErrOnSave);
  DAL::ChiudiConnessione();
  DAL::Connection again(db.path());
  EXPECT_EQ(again.query("PRAGMA integrity_check").Fields(0).toString(), "ok");
  EXPECT_EQ(again.query(QString("SELECT NUMERO_DOCUMENTO FROM FATTURE WHERE FATTURE_ID=%1").arg(d)).Fields(0).toInt(), 5);
}

TEST_F(BozzeFattureTest, TheShownHeaderIsSavedUnlessItsNumberIsAnotherDraftsOfAnyYear) {
  const qint32 altra = doc("Bozza", 4, beta, QDate(2023, 2, 1));
  const qint32 d = doc("Bozza", 4, alfa, QDate(2024, 5, 1));
  Bozze *w = bozze();
  scegli(w, d);
  boxExpected();
  w->SaveRow();
  expectBox("Numero Bozza già esistente ,duplicazione impossibile", "Errore Duplicazione");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(recordButtons(), "00110");

  // The number reaches the check only as a whole number.
  w->Numero_Documento->setText("4 OR 1=1");
  boxExpected();
  w->SaveRow();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Dato non valido");
  EXPECT_TRUE(boxes.last().text.startsWith("Il valore del campo \"Num Doc"));
  boxes.clear();
  EXPECT_TRUE(Main::ErrOnSave);

  db.exec(QString("UPDATE FATTURE SET NUMERO_DOCUMENTO=5 WHERE FATTURE_ID=%1").arg(altra));
  w->Numero_Documento->setText("4");
  w->SaveRow();
  EXPECT_FALSE(Main::ErrOnSave);
  EXPECT_EQ(db.scalar(QString("SELECT NUMERO_DOCUMENTO FROM FATTURE WHERE FATTURE_ID=%1").arg(d)).toInt(), 4);
  EXPECT_TRUE(w->Numero_Documento->text().isEmpty());

  // Nothing shown: the required fields are told and nothing is written.
  boxExpected();
  w->SaveRow();
  expectBox("I campi \"Numero_Documento\",\"Data documento\" e \"Cliente\" sono obbligatori",
            "Campi Obbligatori");
  EXPECT_TRUE(Main::ErrOnSave);
}

// The draft is deleted at another desk while its header is being edited here.
TEST_F(BozzeFattureTest, ADraftDeletedMeanwhileIsNotReportedSaved) {
  const qint32 d = doc("Bozza", 4, alfa, QDate(2024, 5, 1));
  Bozze *w = bozze();
  scegli(w, d);
  w->Numero_Documento->setText("9");
  ASSERT_FALSE(db.anotherDesk().exec(QString("DELETE FROM FATTURE_TOTALI WHERE FATTURA=%1").arg(d)));
  ASSERT_FALSE(db.anotherDesk().exec(QString("DELETE FROM FATTURE WHERE FATTURE_ID=%1").arg(d)));
  boxExpected();
  w->SaveRow();
  expectRecordDeletedBox();
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(w->Numero_Documento->text(), "9");
  EXPECT_EQ(count("FATTURE"), 0);
}

// Desk B moves the draft to another client while A has its header on screen: A's save writes
// nothing, names the field and keeps A's number; "Sì" shows the draft as stored.
TEST_F(BozzeFattureTest, ADraftChangedMeanwhileIsNeverOverwrittenUnseen) {
  const qint32 d = doc("Bozza", 4, alfa, QDate(2024, 5, 1));
  Bozze *w = bozze();
  scegli(w, d);
  w->Numero_Documento->setText("9");
  ASSERT_FALSE(db.anotherDesk().exec(QString("UPDATE FATTURE SET CLIENTE=%1 WHERE FATTURE_ID=%2").arg(beta).arg(d)));
  boxes.answer(Ui::Answer::No);
  w->SaveRow();
  expectRecordChangedBox("Cliente");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(w->Numero_Documento->text(), "9");
  const QString row = QString(" FROM FATTURE WHERE FATTURE_ID=%1").arg(d);
  EXPECT_EQ(db.scalar("SELECT CLIENTE" + row).toInt(), beta);
  EXPECT_EQ(db.scalar("SELECT NUMERO_DOCUMENTO" + row).toInt(), 4);

  boxes.answer(Ui::Answer::Yes);
  w->SaveRow();
  expectRecordChangedBox("Cliente");
  EXPECT_EQ(w->Cliente->GetValue(), beta);
  EXPECT_EQ(w->Numero_Documento->text(), "4");
}

// Desk A edits a draft in the wizard while desk B deletes it ("Elimina Doc."): A's "Stampa" says
// the draft is gone and writes nothing for it, so its reports are offered again.
TEST_F(BozzeFattureTest, ADraftDeletedWhileTheWizardEditsItIsNotSaved) {
  db.exec("INSERT INTO NUMERI_BOZZE VALUES (2024,7)");
  db.exec("INSERT INTO NUMERI_FATTURE VALUES (2024,3)");
  const qint32 r1 = rap(alfa, onorari, 100), r2 = rap(alfa, onorari, 200, QDate(2024, 5, 3));
  const qint32 d = doc("Bozza", 7, alfa, QDate(2024, 5, 1), {r1, r2});
  Bozze *w = bozze();
  scegli(w, d);
  main->Toolbar1_ButtonClick("Modifica");
  Wizard_Parcellazione *wiz = wizard();
  ASSERT_TRUE(wiz && wiz->isVisible());
  ASSERT_EQ(wiz->Fatture_Id(), d);
  wiz->NextStep_Click();
  wiz->NextStep_Click();
  ASSERT_EQ(wiz->currentStep(), 3);

  DAL::Connection &scrivaniaB = db.anotherDesk();
  {
    DAL::Transaction tx(scrivaniaB);
    for (const char *sql :
         {"DELETE FROM FATTURE WHERE FATTURE_ID=%1", "DELETE FROM FATTURE_TOTALI WHERE FATTURA=%1",
          "DELETE FROM FATTURE_RAPPORTINI_RT WHERE FATTURA=%1"})
      ASSERT_FALSE(scrivaniaB.exec(QString(sql).arg(d)));
    tx.commit();
  }
  boxExpected();
  wiz->btnStampa_Click();
  expectRecordDeletedBox();
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(wiz->currentStep(), 3);
  EXPECT_EQ(count("FATTURE"), 0);
  EXPECT_EQ(count("FATTURE_TOTALI"), 0);
  EXPECT_EQ(count("FATTURE_RAPPORTINI_RT"), 0);
  EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), 7);
  EXPECT_EQ(progressivo("NUMERI_FATTURE").toInt(), 3);
  WindowRegistry::instance().unload("Wizard_Parcellazione");
  QList<int> liberi = offerti(alfa);
  std::sort(liberi.begin(), liberi.end());
  EXPECT_EQ(liberi, QList<int>({r1, r2}));
}

// The number is looked for and written in one write transaction: no other desk can give it to a
// draft between the check and the write.
TEST_F(BozzeFattureTest, ADraftsNumberIsCheckedAndWrittenInOneTransaction) {
  const qint32 d = doc("Bozza", 4, alfa, QDate(2024, 5, 1));
  Bozze *w = bozze();
  scegli(w, d);
  w->Numero_Documento->setText("9");
  Statements sql(db.db());
  w->SaveRow();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(db.scalar(QString("SELECT NUMERO_DOCUMENTO FROM FATTURE WHERE FATTURE_ID=%1").arg(d)).toInt(), 9);
  QStringList passi;
  for (const QString &s : sql.all) {
    const QString t = s.trimmed().toUpper();
    if (t.startsWith("BEGIN") || t.startsWith("COMMIT") || t.startsWith("UPDATE FATTURE ") ||
        (t.startsWith("SELECT") && t.contains("NUMERO_DOCUMENTO=9")))
      passi << t.section(' ', 0, 1);
  }
  // The last look at the number and the write share one transaction that holds writes off (on a
  // server the transaction's first statement takes the office's writer lock).
  const bool file = TestDb::engine() == DAL::Engine::SQLite;
  ASSERT_GE(passi.size(), 4) << sql.all.join('\n').toStdString();
  EXPECT_EQ(passi.mid(passi.size() - 4),
            (QStringList{file ? "BEGIN IMMEDIATE" : "BEGIN", "SELECT *", "UPDATE FATTURE", "COMMIT"}))
      << sql.all.join('\n').toStdString();
  if (!file) {
    const qsizetype begin = sql.all.lastIndexOf(QStringLiteral("BEGIN"));
    ASSERT_GE(begin, 0);
    ASSERT_LT(begin + 1, sql.all.size());
    EXPECT_TRUE(sql.all[begin + 1].contains(QLatin1String("pg_advisory_xact_lock"))) << sql.all.join('\n').toStdString();
  }
}

TEST_F(BozzeFattureTest, DeletingAnInvoiceRecordsItsNumberAndYear) {
  db.exec("INSERT INTO NUMERI_FATTURE VALUES (2006,12)");
  const qint32 r = rap(alfa, onorari, 100, QDate(2006, 3, 1));
  const qint32 f = doc("Fattura", 12, alfa, QDate(2006, 3, 10), {r});
  Fatture *w = fatture();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Fatture");
  EXPECT_EQ(recordButtons(), "10000");
  EXPECT_TRUE(w->btnStampa->isHidden());
  scegli(w, f);
  EXPECT_FALSE(w->btnStampa->isHidden());
  EXPECT_EQ(recordButtons(), "11000");

  boxes.answer(Ui::Answer::Yes);
  w->btnAnnulla_Click();
  expectBox("La fattura sta per essere eliminata , dovrà essere ripristinata la numerazione, continuare",
            "Annullamento Fattura", Ui::Icon::Exclamation);
  EXPECT_EQ(count("FATTURE_ANNULLATE", "NUMERO_DOCUMENTO=12 AND ANNO_DOCUMENTO=2006"), 1);
  EXPECT_EQ(count("FATTURE_ANNULLATE"), 1);
  EXPECT_EQ(righeDocumento(f), 0);
  EXPECT_EQ(progressivo("NUMERI_FATTURE", 2006).toInt(), 12);
  EXPECT_EQ(w->currentId(), 0);
  EXPECT_EQ(w->Numero_Documento->text(), "");  // deleted: no longer shown
  EXPECT_EQ(ids(w->CList1), QList<qint32>({0}));
}

// After "Elimina Doc." the window shows what is there: no document highlighted and none shown, or
// the highlighted one, with the buttons of what is shown; a second "Elimina Doc." asks nothing.
TEST_F(BozzeFattureTest, AfterDeletingAnInvoiceTheDetailIsTheHighlightedDocumentsOrNone) {
  db.exec("INSERT INTO NUMERI_FATTURE VALUES (2006,13)");
  const qint32 f12 = doc("Fattura", 12, alfa, QDate(2006, 3, 10), {rap(alfa, onorari, 100, QDate(2006, 3, 1))});
  const qint32 f13 = doc("Fattura", 13, beta, QDate(2006, 3, 11));
  Fatture *w = fatture();
  ASSERT_TRUE(w);
  scegli(w, f12);
  boxes.answer(Ui::Answer::Yes);
  w->btnAnnulla->click();
  ASSERT_EQ(boxes.count(), 1);
  boxes.clear();
  EXPECT_EQ(righeDocumento(f12), 0);
  EXPECT_EQ(ids(w->CList1), QList<qint32>({f13}));

  const qint32 evidenziato = w->CList1->RecordID();
  EXPECT_EQ(w->currentId(), evidenziato);
  if (evidenziato == 0) {
    EXPECT_EQ(w->CList1->SelIndex(), -1);
    EXPECT_EQ(w->Numero_Documento->text(), "");
    EXPECT_TRUE(w->btnAnnulla->isHidden());
    EXPECT_TRUE(w->btnStampa->isHidden());
    EXPECT_EQ(recordButtons(), "10000");
  } else {
    EXPECT_EQ(w->Numero_Documento->text(), "13");
    EXPECT_FALSE(w->btnAnnulla->isHidden());
  }
  // Nothing left to delete of the invoice that was shown: no question, nothing done.
  if (evidenziato == 0) {
    w->btnAnnulla_Click();
    EXPECT_EQ(boxes.count(), 0);
  }
  EXPECT_EQ(righeDocumento(f13), 2);
  EXPECT_EQ(count("FATTURE_ANNULLATE"), 1);
}

TEST_F(BozzeFattureTest, ReportRowsAndTheReprintOfTheStoredTotals) {
  const qint32 senzaIva = voce("Spesa", 0, false, false, "Bolli");
  const qint32 conIva = rap(alfa, onorari, 100, QDate(2024, 5, 1));
  const qint32 bolli = rap(alfa, senzaIva, 16, QDate(2024, 5, 2));
  const qint32 b = doc("Bozza", 1, alfa, QDate(2024, 5, 3), {conIva, bolli});
  const qint32 f = doc("Fattura", 1, alfa, QDate(2024, 5, 4), {conIva, bolli}, 116);

  Bozze *wb = bozze();
  scegli(wb, b);
  wb->TabControl->setCurrentIndex(1);
  EXPECT_EQ(colonna(wb->LstRapportini, 0), QStringList({"01/05/2024"}));
  EXPECT_EQ(wb->LstRapportini->topLevelItem(0)->data(0, Qt::UserRole).toInt(), conIva);
  EXPECT_EQ(wb->LstRapportini->headerItem()->text(4), "Cod. Iva");
  EXPECT_EQ(colonna(wb->LstRapportini, 1), QStringList({"Consulenza"}));
  EXPECT_EQ(colonna(wb->LstRapportini, 4), QStringList({"Iva 20"}));
  EXPECT_EQ(colonna(wb->LstRapportini, 5), QStringList({"Si"}));

  Fatture *w = fatture();
  w->TabControl->setCurrentIndex(1);
  scegli(w, f);
  EXPECT_EQ(colonna(w->LstRapportini, 1), QStringList({"Consulenza", "Bolli"}));
  EXPECT_EQ(colonna(w->LstRapportini, 4), QStringList({"Iva 20", ""}));
  EXPECT_EQ(colonna(w->LstRapportini, 6), QStringList({"Si", "No"}));

  // The office's settings changed since: the reprint keeps the stored totals and writes nothing.
  impostazioni(true, 4, true, 20, false, iva20);
  const qint64 prima = count("FATTURE") + count("FATTURE_TOTALI") + count("FATTURE_RAPPORTINI_RT");
  const int stampe = previews.previews.size();
  w->btnStampa_Click();
  ASSERT_EQ(previews.previews.size(), stampe + 1);
  EXPECT_EQ(dtrBozzeFatture::instance().totali().value("lblTotDocumento"), Money::formatEuro(116));
  EXPECT_EQ(dtrBozzeFatture::instance().totali().value("lblCassa"), Money::formatEuro(2));
  EXPECT_EQ(count("FATTURE") + count("FATTURE_TOTALI") + count("FATTURE_RAPPORTINI_RT"), prima);
  EXPECT_EQ(
      db.scalar(QString("SELECT TOTALE_DOCUMENTO FROM FATTURE_TOTALI WHERE FATTURA=%1").arg(f)).toDouble(),
      116);
  EXPECT_EQ(boxes.count(), 0);
}

// Totals are stored with every decimal the computation gave; both windows show them to the cent,
// as the printed document does, and leave the stored values as they are.
TEST_F(BozzeFattureTest, AmountsAreShownToTheCentInBothWindows) {
  const qint32 r = rap(alfa, onorari, 49.995);
  const qint32 bozza = doc("Bozza", 1, alfa, QDate(2024, 5, 1), {r}, 507.684);
  const qint32 fattura = doc("Fattura", 1, alfa, QDate(2024, 5, 1), {r}, 1507.684);
  db.exec("UPDATE FATTURE_TOTALI SET TOTALE_IVA=93.43048,CASSA_PREVIDENZA=16.334,RITENUTA_ACCONTO=NULL");
  const struct {
    ElencoDocumenti *w;
    qint32 id;
    const char *lista, *totale, *imponibile;
  } cases[] = {
      {bozze(), bozza, "507,68", "507,68", "509,68"},
      {fatture(), fattura, "1.507,68", "1.507,68", "1.509,68"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.w->objectName().toStdString());
    c.w->AggiornaLista();
    EXPECT_EQ(c.w->CList1->ListItem(1).SubItems(3), c.lista);
    scegli(c.w, c.id);
    EXPECT_EQ(c.w->Totale_Documento->text(), c.totale);
    EXPECT_EQ(c.w->Totale_Imponibile->text(), c.imponibile);
    EXPECT_EQ(c.w->Totale_Iva->text(), "93,43");
    EXPECT_EQ(c.w->Cassa_Previdenza->text(), "16,33");
    EXPECT_EQ(c.w->Ritenuta_Acconto->text(), "");
    c.w->TabControl->setCurrentIndex(1);
    EXPECT_EQ(colonna(c.w->LstRapportini, 3), QStringList({"50,00"}));
  }
  EXPECT_DOUBLE_EQ(db.scalar(QString("SELECT TOTALE_IVA FROM FATTURE_TOTALI WHERE FATTURA=%1").arg(bozza)).toDouble(),
                   93.43048);
  EXPECT_EQ(boxes.count(), 0);
}
