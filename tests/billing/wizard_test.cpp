/*
 * Drives the billing wizard Wizard_Parcellazione as a user would, on the BillingTest database,
 * across its three steps: document data, the ticked list of reports, and the summary with totals
 * and print. WizardTest opens it from the main menu entry, fills step 1 and advances, and reads
 * tree rows, toolbar states and the message boxes the fixture captures (boxExpected arms one,
 * expectBox checks it). Several tests change the data through a second connection,
 * db.anotherDesk(), between the totals and the save, and check that a refused or failed save
 * writes nothing and leaves the number counter as it was.
 */
#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "billing/salvataggio.h"
#include "billing/wizardparcellazione.h"
#include "billing_fixture.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/looks.h"
#include "controls/lookup.h"
#include "dal/dal.h"
#include "dal/money.h"
#include "dal/pgsession.h"

namespace {

class WizardTest : public BillingTest {
 protected:
  // Same base data as the totals tests, but the fee item carries the description Consulenza.
  void SetUp() override {
    BillingTest::SetUp();
    iva20 = codiceIva("20", 20);
    onorari = voce("Prestazione", iva20, true, true, "Consulenza");
    cli = cliente("Alfa Srl");
  }
  // The menu entry, as the user chooses it.
  Wizard_Parcellazione *apri() {
    // The entry is triggered like a click; the wizard is then fetched from WindowRegistry, so apri
    // yields null when no wizard window is registered.
    QAction *entry = main->menuItem("mnParcellazione");
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    return qobject_cast<Wizard_Parcellazione *>(WindowRegistry::instance().existing("Wizard_Parcellazione"));
  }
  // Step 1 filled in, then on to step 2.
  void aStep2(Wizard_Parcellazione *w, qint32 c, const QString &tipo = "Bozza") {
    // tipo defaults to Bozza, the type the wizard opens with.
    w->Tipo->SetValue(tipo);
    w->Cliente->SetValue(c);
    w->NextStep_Click();
    ASSERT_EQ(w->currentStep(), 2);
  }
  static QStringList righe(QTreeWidget *list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
  }
  // Each row keeps its report id under Qt::UserRole in column 0; several tests compare the list
  // order with the reports' creation order through it.
  static QList<int> ids(QTreeWidget *list) {
    QList<int> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out << list->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    return out;
  }
  // One character per toolbar button, Nuovo, Modifica, Salva, Annulla, Cerca: "1" when on. With
  // the wizard in front all five are expected off, "00000".
  QString recordButtons() const {
    QString s;
    for (const char *k : {"Nuovo", "Modifica", "Salva", "Annulla", "Cerca"})
      s += main->Toolbar1()->isOn(QString::fromLatin1(k)) ? "1" : "0";
    return s;
  }
  // Activates the main window first, since setFocus on a widget of an inactive window gives no
  // focus events. Focus enters with a mouse reason and leaves with a Tab reason so the field's
  // leave check runs; events are then processed twice so a box it raises is recorded before the
  // caller looks.
  void moveFocus(QWidget *from, QWidget *to) {
    QApplication::setActiveWindow(main);
    from->setFocus(Qt::MouseFocusReason);
    to->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  qint32 iva20 = 0, onorari = 0, cli = 0;
};

}  // namespace

TEST_F(WizardTest, TheMenuOpensANewDraftAndTheTotalsAreShownToTheCent) {
  // Contribution 2% and withholding 20% on code 20: step 3 shows the same 1000-fee case as the
  // totals tests, printed with a euro sign, dots for thousands and a comma for cents.
  impostazioni(true, 2, true, 20, false, iva20);
  rapportino(cli, onorari, 1000);
  Wizard_Parcellazione *w = apri();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Parcellazione");
  // A wizard opened from the menu is a new document: id 0 both through the method and through the
  // Fatture_Id property other windows read.
  EXPECT_EQ(w->Fatture_Id(), 0);
  EXPECT_EQ(w->property("Fatture_Id").toInt(), 0);
  EXPECT_EQ(w->Tipo->GetValue(), "Bozza");
  EXPECT_EQ(w->Tipo->Modo(), 1);
  EXPECT_EQ(w->currentStep(), 1);
  EXPECT_TRUE(w->prevStep->isHidden());
  EXPECT_TRUE(w->btnStampa->isHidden());
  EXPECT_TRUE(w->frmBozze->isHidden());
  // All record buttons stay off while the wizard is in front, on step 2 as well.
  EXPECT_EQ(recordButtons(), "00000");

  aStep2(w, cli);
  EXPECT_EQ(recordButtons(), "00000");
  // Column 1, the draft number, is collapsed to width 0 for a Bozza.
  EXPECT_EQ(w->LstRapportini->columnWidth(1), 0);
  w->NextStep_Click();
  ASSERT_EQ(w->currentStep(), 3);
  EXPECT_FALSE(w->btnStampa->isHidden());
  const struct {
    QLabel *label;
    const char *text;
  } labels[] = {
      {w->lblPrestazioni, "€ 1.000,00"}, {w->lblCassa, "€ 20,00"},
      {w->lblTotDoc, "€ 1.020,00"},      {w->lblTotIva, "€ 204,00"},
      {w->lblTotLordo, "€ 1.224,00"},    {w->lblTotNetto, "€ 1.024,00"},
      {w->Percentuale_Ra, "20,00"},      {w->lblRa, "€ 200,00"},
      {w->Imponibile_Ra, "€ 1.000,00"},  {w->lblImpIva[0], "€ 1.020,00"},
      {w->lblImportoIva[0], "€ 204,00"}, {w->lblCodIva[0], "20"},
      {w->lblFondi, "€ 0,00"},
  };
  for (const auto &l : labels) {
    SCOPED_TRACE(l.label->objectName().toStdString());
    EXPECT_EQ(l.label->text(), QString::fromUtf8(l.text));
  }
  EXPECT_EQ(w->lblCodIva.size(), 1);
  // Pixels are twips over 15: 8385 / 15 = 559 and 7560 / 15 = 504.
  EXPECT_EQ(w->lblTotNetto->pos(), QPoint(559, 504));  // 8385, 7560 twips

  // Withholding on the contribution too: back and forward again recomputes.
  Configurazione().setItem("Applica_Ra_Cassa", true);
  // Back and forward again reads the configuration anew: withholding 20% of 1020 = 204, net 1224 −
  // 204 = 1020.
  w->prevStep_Click();
  w->NextStep_Click();
  EXPECT_EQ(w->lblRa->text(), "€ 204,00");
  EXPECT_EQ(w->lblTotNetto->text(), "€ 1.020,00");
  EXPECT_EQ(boxes.count(), 0);
}

// Step 2's columns are read whole within the list at the window's opening size, the draft
// number's too once it is shown: every caption, and the dates, amounts and ticks under them.
TEST_F(WizardTest, TheListsColumnsShowWholeInTheList) {
  rapportino(cli, onorari, 1000);
  Wizard_Parcellazione *w = apri();
  ASSERT_TRUE(w);
  aStep2(w, cli, "Fattura");
  QCoreApplication::processEvents();
  QTreeWidget *list = w->LstRapportini;
  QHeaderView *header = list->header();
  // A caption needs its text width plus the header margin on both sides.
  const int margins = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  ASSERT_EQ(list->columnCount(), 6);
  for (int c = 0; c < list->columnCount(); ++c) {
    const QString title = list->headerItem()->text(c);
    SCOPED_TRACE(title.toStdString());
    // Each section must lie wholly inside the viewport, from its start to its end.
    EXPECT_GE(header->sectionViewportPosition(c), 0);
    EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), list->viewport()->width());
    EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title) + margins);
    // Columns other than 2 and 3 must also be as wide as their widest cell, not only their
    // caption.
    if (c != 2 && c != 3) EXPECT_GE(header->sectionSize(c), static_cast<QAbstractItemView *>(list)->sizeHintForColumn(c));
  }
  w->NextStep_Click();
  ASSERT_EQ(w->currentStep(), 3);
  // On step 3 only the captions are checked against the summary's columns.
  for (int c = 0; c < w->lstRiepilogo->columnCount(); ++c) {
    const QString title = w->lstRiepilogo->headerItem()->text(c);
    SCOPED_TRACE(title.toStdString());
    EXPECT_GE(w->lstRiepilogo->columnWidth(c), w->lstRiepilogo->header()->fontMetrics().horizontalAdvance(title));
  }
}

TEST_F(WizardTest, VatRowsGrowWithoutLimitAndMissingCodesAreTold) {
  impostazioni(true, 2, true, 20, false, iva20);
  // Seven codes C0 to C6 at rates 0 to 6, each with one report of 10 outside the contribution
  // base; the contribution's 20 code makes the eighth row.
  for (int i = 0; i < 7; ++i)
    rapportino(cli, voce("Prestazione", codiceIva(QString("C%1").arg(i), i), false, false), 10);
  Wizard_Parcellazione *w = apri();
  aStep2(w, cli);
  w->NextStep_Click();
  ASSERT_EQ(w->lblCodIva.size(), 8);  // seven codes and the contribution's own
  // Rounded to the nearest pixel by adding 7 before dividing by 15: row 0 at 5767 / 15 = 384, row
  // 1 at 6017 / 15 = 401.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(w->lblImpIva[i]->y(), (5760 + 250 * i + 7) / 15);  // 250 twips apart
  // A second pass rebuilds the rows rather than adding to them: still 8.
  w->prevStep_Click();
  w->NextStep_Click();
  EXPECT_EQ(w->lblCodIva.size(), 8);

  // The contribution's VAT code no longer exists: no totals, no save.
  impostazioni(true, 2, true, 20, false, 999);
  w->prevStep_Click();
  boxExpected();
  // After the box the wizard stays on step 3 but without print, totals or extra VAT rows; a single
  // empty code label remains.
  w->NextStep_Click();
  expectBox(
      "Il codice iva della cassa previdenza indicato nei dati dello studio non esiste,"
      "controllare le impostazione dal menu amministrazione",
      "Errore codici iva");
  EXPECT_EQ(w->currentStep(), 3);
  EXPECT_TRUE(w->btnStampa->isHidden());
  EXPECT_EQ(w->lblCodIva.size(), 1);
  for (QLabel *l : {w->lblTotDoc, w->lblTotIva, w->lblTotNetto, w->lblPrestazioni, w->lblCodIva[0]})
    EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
}

TEST_F(WizardTest, ClientsWithoutVatAndItemsWithoutCodes) {
  // Contribution code 999 names no code, yet a VAT-exempt client needs none: no box, no VAT, gross
  // equal to the document total.
  impostazioni(true, 2, true, 20, false, 999);
  const qint32 esente = cliente("Onlus", true, false);
  rapportino(esente, onorari, 1000);
  Wizard_Parcellazione *w = apri();
  aStep2(w, esente);
  w->NextStep_Click();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(w->lblTotIva->text(), "€ 0,00");
  EXPECT_EQ(w->lblTotLordo->text(), w->lblTotDoc->text());
  EXPECT_FALSE(w->btnStampa->isHidden());

  // Code 0 in the settings and a fee item with no code: the VAT rows cannot be read.
  impostazioni(true, 2, true, 20, false, 0);
  rapportino(cli, voce("Prestazione", 0, true, true), 1000);
  // Emetti_Fattura starts the wizard over on a new document, so aStep2 can fill step 1 again.
  w->Emetti_Fattura();
  aStep2(w, cli);
  boxExpected();
  w->NextStep_Click();
  expectBox(
      "Il programma non è in grado di recuperare i dati relativi ai codici iva,"
      "controllare le impostazione dal menu amministrazione",
      "Errore codici iva");
  EXPECT_EQ(w->lblTotIva->text(), "€ 0,00");
  // Unlike the missing contribution code, this box leaves print available.
  EXPECT_FALSE(w->btnStampa->isHidden());
}

TEST_F(WizardTest, StepsCheckTheirFieldsAndTheTicksChooseWhatIsSummed) {
  QList<qint32> r;
  for (double importo : {100.0, 200.0, 300.0, 400.0}) r << rapportino(cli, onorari, importo);
  // Created non-billable through the false flag; it must not appear in step 2.
  rapportino(cli, onorari, 900, QDate(2024, 5, 2), false);  // not billable
  Wizard_Parcellazione *w = apri();
  boxExpected();
  // The client is still empty, so Avanti is refused with the mandatory-fields box.
  w->NextStep_Click();
  expectBox("I Campi \"Data\",\"Numero Documento\",e  \"Cliente\" sono obbligatori ", "Campi Obbligatori");
  EXPECT_EQ(w->currentStep(), 1);

  aStep2(w, cli);
  // Only the four billable reports, in creation order.
  EXPECT_EQ(ids(w->LstRapportini), QList<int>(r.begin(), r.end()));
  EXPECT_EQ(righe(w->LstRapportini, 4), QStringList({"100", "200", "300", "400"}));
  EXPECT_EQ(righe(w->LstRapportini, 5), QStringList({"No", "No", "No", "No"}));
  // With every tick removed Avanti gives an information box and the wizard stays on step 2.
  w->btnDeselAll->click();
  boxExpected();
  w->NextStep_Click();
  expectBox("Per proseguire è necessario selezionare almeno un rapportino", "Parcellazione",
            Ui::Icon::Information);
  EXPECT_EQ(w->currentStep(), 2);
  w->btnSelAll->click();
  // Unticking the 200 report leaves 100, 300 and 400 in the summary, 800 in all.
  w->LstRapportini->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  w->NextStep_Click();
  ASSERT_EQ(w->currentStep(), 3);
  EXPECT_EQ(righe(w->lstRiepilogo, 2), QStringList({"100", "300", "400"}));
  EXPECT_EQ(w->lblPrestazioni->text(), "€ 800,00");
  EXPECT_FALSE(w->prevStep->isHidden());
  EXPECT_TRUE(w->NextStep->isHidden());

  // Going back keeps the ticks and hides print again.
  w->prevStep_Click();
  EXPECT_EQ(w->currentStep(), 2);
  EXPECT_TRUE(w->btnStampa->isHidden());
  EXPECT_EQ(w->LstRapportini->topLevelItem(1)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(w->LstRapportini->topLevelItem(2)->checkState(0), Qt::Checked);
  w->prevStep_Click();
  EXPECT_EQ(w->currentStep(), 1);
  EXPECT_TRUE(w->prevStep->isHidden());

  // A client with nothing to bill: an empty list and no "Avanti".
  w->Cliente->SetValue(cliente("Beta"));
  // A client without reports still advances to an empty step 2, with Avanti hidden and no box.
  w->NextStep_Click();
  EXPECT_EQ(w->LstRapportini->topLevelItemCount(), 0);
  EXPECT_TRUE(w->NextStep->isHidden());
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WizardTest, AnInvoiceTakesTheReportsOfChosenDraftsOnce) {
  const qint32 spese = voce("Spesa", iva20, false, false, "Bolli");
  const qint32 inBozze = rapportino(cli, onorari, 100, QDate(2024, 5, 1));
  const qint32 inBozza2 = rapportino(cli, spese, 10, QDate(2024, 5, 2));
  const qint32 fatturato = rapportino(cli, onorari, 1000, QDate(2024, 5, 3));
  const qint32 libero = rapportino(cli, onorari, 40, QDate(2024, 5, 4));
  // Draft numbers 2, 3 and 5: inBozze is in 3 and 5, inBozza2 only in 2, fatturato in 3 and also
  // in invoice 1, libero in none.
  documento("Bozza", 2, cli, {inBozza2});
  documento("Bozza", 3, cli, {inBozze, fatturato});
  documento("Bozza", 5, cli, {inBozze});
  documento("Fattura", 1, cli, {fatturato});
  db.exec("INSERT INTO NUMERI_FATTURE VALUES (2024,1)");

  Wizard_Parcellazione *w = apri();
  w->Tipo->SetValue("Fattura");
  EXPECT_FALSE(w->frmBozze->isHidden());
  // From 3 with an upper bound that is not a number: drafts 3 and 5 qualify and draft 2 does not,
  // so inBozza2 is left out; fatturato is out as already invoiced; inBozze shows once though it is
  // in two drafts, beside libero.
  w->NumeroDa->setText("3");
  w->NumeroA->setText("tre");  // no bound
  aStep2(w, cli, "Fattura");
  EXPECT_EQ(ids(w->LstRapportini), QList<int>({inBozze, libero}));
  // Column 1 gives the draft number, 3 for inBozze, and stays empty for libero.
  EXPECT_EQ(righe(w->LstRapportini, 1), QStringList({"3", ""}));
  // Shown at its 500 twips at least, and never narrower than its caption.
  EXPECT_GE(w->LstRapportini->columnWidth(1), 33);
  EXPECT_GE(w->LstRapportini->columnWidth(1), w->LstRapportini->header()->fontMetrics().horizontalAdvance("N Bozza"));
  w->NextStep_Click();
  EXPECT_EQ(ids(w->lstRiepilogo), QList<int>({inBozze, libero}));
  // Only the fees of inBozze and libero: 100 + 40.
  EXPECT_EQ(w->lblPrestazioni->text(), "€ 140,00");

  // The drafts' rule off: only reports in no document.
  w->prevStep_Click();
  w->prevStep_Click();
  // With the drafts' rule off the bounds turn read-only and step 2 lists only reports in no
  // document, column 1 collapsed.
  w->flBozze->setChecked(false);
  EXPECT_TRUE(w->NumeroDa->isReadOnly());
  w->NextStep_Click();
  EXPECT_EQ(ids(w->LstRapportini), QList<int>({libero}));
  EXPECT_EQ(w->LstRapportini->columnWidth(1), 0);

  // A new draft never takes reports from drafts.
  w->prevStep_Click();
  w->flBozze->setChecked(true);
  // flBozze is set back on before switching to Bozza, so the Bozza list cannot be put down to the
  // rule being off.
  w->Tipo->SetValue("Bozza");
  EXPECT_TRUE(w->frmBozze->isHidden());
  w->NextStep_Click();
  EXPECT_EQ(ids(w->LstRapportini), QList<int>({libero}));
  EXPECT_EQ(w->LstRapportini->columnWidth(1), 0);
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WizardTest, NumbersAreProposedCheckedAndIssuedOnce) {
  rapportino(cli, onorari, 100);
  Wizard_Parcellazione *w = apri();
  // The proposed number is the counter plus one, 0 giving 1; the counter moves only at the save.
  EXPECT_EQ(w->Numero_Documento->text(), "1");
  EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), 0);
  aStep2(w, cli);
  w->NextStep_Click();
  w->btnStampa_Click();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), 1);
  EXPECT_NE(w->Fatture_Id(), 0);
  w = apri();  // the print closed it
  // The reopened wizard starts on step 1 with the next number, 2.
  EXPECT_EQ(w->Fatture_Id(), 0);
  EXPECT_EQ(w->currentStep(), 1);
  EXPECT_EQ(w->Numero_Documento->text(), "2");

  // Typed 7 while the counter stands at 3: 7 is saved, the counter goes to 4.
  db.exec("UPDATE NUMERI_BOZZE SET PROGRESSIVO=3");
  // Counter at 3 and 7 typed: the test expects 7 stored and the counter at 4, one past its old
  // value, not 7.
  rapportino(cli, onorari, 100);
  w->Emetti_Fattura();
  w->Numero_Documento->setText("7");
  aStep2(w, cli);
  w->NextStep_Click();
  w->btnStampa_Click();
  EXPECT_EQ(count("FATTURE", "NUMERO_DOCUMENTO=7"), 1);
  EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), 4);

  // Leaving the box: a used number of the same type this year, or no whole number, keeps the focus.
  documento("Bozza", 5, cli, {});
  // Used numbers: Bozza 5 this year, Fattura 6, and Bozza 8 dated in an earlier year; only 5
  // clashes, as 6 belongs to another type and 8 to another year.
  documento("Fattura", 6, cli, {});
  documento("Bozza", 8, cli, {}, QDate(2023, 3, 1));
  w = apri();
  const struct {
    const char *text;
    const char *box;
    const char *title;
  } cases[] = {
      {"5", "Numero documento per Bozza già utilizzato,impossibile duplicare bozze o fatture",
       "Errore Progressivo"},
      {"12a", "Il valore del campo \"Numero\" non è valido", "Dato non valido"},
      {"6", nullptr, nullptr},
      {"8", nullptr, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    w->Numero_Documento->setText(c.text);
    // The box is armed before the focus leaves, since the check runs inside moveFocus.
    if (c.box) boxExpected();
    moveFocus(w->Numero_Documento, w->Data_Documento);
    if (c.box) {
      expectBox(QString::fromUtf8(c.box), c.title);
      EXPECT_TRUE(w->Numero_Documento->hasFocus());
    } else {
      EXPECT_EQ(boxes.count(), 0);
    }
  }

  // At the save too, and nothing is written.
  const qint64 documenti = count("FATTURE");
  rapportino(cli, onorari, 100);
  aStep2(w, cli);
  w->NextStep_Click();
  for (const char *text : {"5", "12a"}) {
    SCOPED_TRACE(text);
    w->Numero_Documento->setText(text);
    boxExpected();
    w->btnStampa_Click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().title == "Errore Progressivo" || boxes.last().title == "Dato non valido");
    boxes.clear();
    EXPECT_EQ(count("FATTURE"), documenti);
    EXPECT_EQ(w->currentStep(), 3);
  }
}

TEST_F(WizardTest, TheSaveStoresTheTotalsToTheCentAndAnEditReplacesThem) {
  const qint32 iva22 = codiceIva("22", 22);
  // Contribution 4% on code 22 and no withholding; report a is billable and marked as made from
  // the wizard, b is plain.
  impostazioni(true, 4, false, 0, false, iva22);
  const qint32 v = voce("Prestazione", iva22, true, false);
  const qint32 a = rapportino(cli, v, 79.80, QDate(2024, 5, 2), true, true);
  const qint32 b = rapportino(cli, v, 20);
  Wizard_Parcellazione *w = apri();
  auto *rapportini = qobject_cast<RapportiniStub *>(WindowRegistry::instance().load("Rapportini"));
  aStep2(w, cli);
  // Only a is billed, which is the 3,19 contribution case of the totals tests.
  w->LstRapportini->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  w->NextStep_Click();
  w->btnStampa_Click();
  ASSERT_EQ(boxes.count(), 0);
  const qint32 id = w->Fatture_Id();
  ASSERT_EQ(id, db.scalar("SELECT FATTURE_ID FROM FATTURE").toInt());
  EXPECT_EQ(w->currentStep(), 3);
  EXPECT_TRUE(w->NextStep->isHidden());
  // After the save Tipo's mode goes from 1 to 0, the rules frame hides and Avanti stays hidden.
  EXPECT_EQ(w->Tipo->Modo(), 0);
  EXPECT_TRUE(w->Frame1->isHidden());
  // The time-report window's marker is reset, and the database keeps no report marked as made from
  // the wizard.
  EXPECT_EQ(rapportini->creatoDaParcellazione, 0);
  // 4% of 79,80 is 3,192: 3,19 joins the VAT base, 22% of 82,99.
  EXPECT_DOUBLE_EQ(db.scalar("SELECT CASSA_PREVIDENZA FROM FATTURE_TOTALI").toDouble(), 3.19);
  EXPECT_DOUBLE_EQ(db.scalar("SELECT TOTALE_IMPONIBILE FROM FATTURE_TOTALI").toDouble(), 82.99);
  EXPECT_DOUBLE_EQ(db.scalar("SELECT TOTALE_IVA FROM FATTURE_TOTALI").toDouble(), 18.26);
  EXPECT_EQ(db.scalar("SELECT EMESSA_DA FROM FATTURE").toInt(), 7);
  EXPECT_EQ(count("FATTURE_RAPPORTINI_RT", QString("RAPPORTINO=%1").arg(a)), 1);
  // Only a is linked; the unticked b stays free.
  EXPECT_EQ(count("FATTURE_RAPPORTINI_RT"), 1);
  EXPECT_EQ(count("RAPPORTINI", "CREATO_DA_PARCELLAZIONE=-1"), 0);

  // Reopened on the document: its own reports, then every ticked one replaces the links.
  w = qobject_cast<Wizard_Parcellazione *>(WindowRegistry::instance().open("Wizard_Parcellazione"));
  // Edit_Fattura loads the saved document back into step 1 with its number and client.
  w->Edit_Fattura(id);
  EXPECT_EQ(w->currentStep(), 1);
  EXPECT_EQ(w->Numero_Documento->text(), "1");
  EXPECT_EQ(w->Cliente->GetValue(), cli);
  // b is now marked too and another client's marked report is added; step 2 must list the
  // document's own a plus b, and nothing of Gamma.
  db.exec(QString("UPDATE RAPPORTINI SET CREATO_DA_PARCELLAZIONE=-1 WHERE RAPPORTINI_ID=%1").arg(b));
  const qint32 altro = cliente("Gamma");
  rapportino(altro, v, 5, QDate(2024, 5, 2), true, true);  // marked, of another client
  w->NextStep_Click();
  EXPECT_EQ(ids(w->LstRapportini), QList<int>({b, a}));  // same day: no document first
  w->NextStep_Click();
  // The edit keeps one document and one totals row, relinks both reports and recomputes: 4% of
  // 79,80 + 20 = 99,80 is 3,992, stored as 3,99; no new number is drawn.
  w->btnStampa_Click();
  EXPECT_EQ(count("FATTURE"), 1);
  EXPECT_EQ(count("FATTURE_RAPPORTINI_RT", QString("FATTURA=%1").arg(id)), 2);
  EXPECT_EQ(count("FATTURE_TOTALI"), 1);
  EXPECT_DOUBLE_EQ(db.scalar("SELECT CASSA_PREVIDENZA FROM FATTURE_TOTALI").toDouble(), 3.99);
  EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), 1);
}

TEST_F(WizardTest, AFailedSaveLeavesNothingAndAddedReportsComeBackTicked) {
  const qint32 a = rapportino(cli, onorari, 100);
  Wizard_Parcellazione *w = apri();
  aStep2(w, cli);

  // "Aggiungi": the time-report window opens on a new report for the client, with the wizard as caller.
  w->btnAddRap->click();
  auto *rapportini = qobject_cast<RapportiniStub *>(WindowRegistry::instance().existing("Rapportini"));
  ASSERT_TRUE(rapportini);
  ASSERT_EQ(rapportini->calls.size(), 1);
  EXPECT_EQ(rapportini->calls[0].name, "ExtNew");
  EXPECT_EQ(rapportini->calls[0].refForm, w);
  EXPECT_EQ(rapportini->calls[0].id, cli);
  EXPECT_EQ(rapportini->calls[0].data, QDateTime(oggi(), QTime(10, 30)));
  EXPECT_EQ(rapportini->calls[0].tempoImp.time(), QTime(0, 0));
  // Its save writes the marked report, reads Fatture_Id and calls back.
  const qint32 nuovo = rapportino(cli, onorari, 60, QDate(2024, 6, 14), true, true);
  EXPECT_EQ(rapportini->refForm_->property("Fatture_Id").toInt(), 0);
  ASSERT_TRUE(QMetaObject::invokeMethod(rapportini->refForm_, "Refresh_LstRapportini"));
  EXPECT_EQ(ids(w->LstRapportini), QList<int>({a, nuovo}));
  // The report added this way is appended after a and arrives ticked.
  EXPECT_EQ(w->LstRapportini->topLevelItem(1)->checkState(0), Qt::Checked);
  // A double click opens the report.
  w->LstRapportini->setCurrentItem(w->LstRapportini->topLevelItem(0));
  w->LstRapportini_DblClick();
  ASSERT_EQ(rapportini->calls.size(), 2);
  EXPECT_EQ(rapportini->calls[1].name, "extDetail");
  EXPECT_EQ(rapportini->calls[1].id, a);
  EXPECT_EQ(rapportini->calls[1].refForm, w);

  w->NextStep_Click();
  // The fixture refuses inserts into FATTURE_TOTALI with the given text, which the box must then
  // carry.
  db.refuseWrites("INSERT", "FATTURE_TOTALI", "disco pieno");
  boxExpected();
  w->btnStampa_Click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  EXPECT_TRUE(boxes.last().text.contains("disco pieno"));
  boxes.clear();
  // Every write of the save is undone together and no number is consumed, while the mark on the
  // report added from the wizard survives for the next attempt.
  EXPECT_EQ(count("FATTURE"), 0);
  EXPECT_EQ(count("FATTURE_RAPPORTINI_RT"), 0);
  EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), 0);
  EXPECT_EQ(count("RAPPORTINI", "CREATO_DA_PARCELLAZIONE=-1"), 1);
  EXPECT_EQ(w->Fatture_Id(), 0);
  EXPECT_EQ(w->currentStep(), 3);
  EXPECT_FALSE(w->btnStampa->isHidden());
  EXPECT_TRUE(Main::ErrOnSave);
}

// Two desks on one office file, each with its own connection: desk A bills through the wizard
// while desk B, from the same candidate list, saves first or deletes a report.
TEST_F(WizardTest, ReportsTakenOrDeletedByAnotherDeskAreNeverBilledTwice) {
  // Fattura: desk B invoices r[0] and r[1]; Bozza: B drafts them; Elimina: B deletes r[0].
  // cambiati is the count the refusal box reports.
  enum class AltraScrivania { Fattura, Bozza, Elimina };
  const struct {
    const char *caso;
    const char *tipo;  // the document desk A saves
    AltraScrivania altra;
    int cambiati;  // 0: desk A's save goes through
  } cases[] = {
      {"invoice after another desk's invoice", "Fattura", AltraScrivania::Fattura, 2},
      {"draft beside another desk's draft", "Bozza", AltraScrivania::Bozza, 0},
      {"draft with a report deleted meanwhile", "Bozza", AltraScrivania::Elimina, 1},
      {"invoice with a report deleted meanwhile", "Fattura", AltraScrivania::Elimina, 1},
  };
  DAL::Connection &scrivaniaB = db.anotherDesk();
  // Each case takes two numbers, numero for desk A and numero + 1 for B, from 42 upward, so no
  // case reuses a number.
  int numero = 40;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caso);
    numero += 2;
    const qint32 cl = cliente(QString("Cliente %1").arg(numero));
    const QList<qint32> r{rapportino(cl, onorari, 100), rapportino(cl, onorari, 200),
                          rapportino(cl, onorari, 300)};
    Wizard_Parcellazione *w = apri();
    aStep2(w, cl, c.tipo);
    w->Numero_Documento->setText(QString::number(numero));
    w->NextStep_Click();
    ASSERT_EQ(w->currentStep(), 3);

    // Desk B reads the same candidates and bills the first two, or deletes the first.
    if (c.altra == AltraScrivania::Elimina) {
      // The delete runs on B's own connection, outside the wizard.
      ASSERT_FALSE(scrivaniaB.exec(QString("DELETE FROM RAPPORTINI WHERE RAPPORTINI_ID=%1").arg(r[0])));
    } else {
      Billing::Selezione s;
      s.cliente = cl;
      s.tipo = c.altra == AltraScrivania::Fattura ? "Fattura" : "Bozza";
      // B reads the same candidates query the wizard uses and must see the same three reports
      // before saving two of them.
      DAL::Recordset lista = scrivaniaB.query(Billing::GetBaseRapportiniQuery(s));
      QList<qint32> candidati;
      for (lista.MoveFirst(); !lista.Eof(); lista.MoveNext()) candidati << lista.Fields("ID").toInt();
      ASSERT_EQ(candidati, r);
      Billing::Documento d;
      d.tipo = s.tipo;
      d.numero = numero + 1;
      d.data = oggi();
      d.cliente = cl;
      d.rapportini = candidati.mid(0, 2);
      ASSERT_EQ(Billing::SalvaDocumento(d, scrivaniaB).stato, Billing::EsitoSalvataggio::Salvato);
    }

    // Counts are taken after B's write, so a refused save from A must leave them exactly as they
    // are.
    const qint64 documenti = count("FATTURE"), link = count("FATTURE_RAPPORTINI_RT"),
                 totali = count("FATTURE_TOTALI");
    const QVariant contatore = progressivo(Billing::tabellaNumeri(c.tipo));
    // A draft beside another desk's draft goes through: the test expects 0 changed reports there.
    if (c.cambiati > 0) boxExpected();
    w->btnStampa_Click();
    if (c.cambiati == 0) {
      EXPECT_EQ(boxes.count(), 0);
      EXPECT_EQ(count("FATTURE"), documenti + 1);
      continue;
    }
    expectBox(Billing::messaggioRapportiniCambiati(c.cambiati), "Parcellazione", Ui::Icon::Exclamation);
    EXPECT_EQ(count("FATTURE"), documenti);
    EXPECT_EQ(count("FATTURE_RAPPORTINI_RT"), link);
    EXPECT_EQ(count("FATTURE_TOTALI"), totali);
    EXPECT_EQ(progressivo(Billing::tabellaNumeri(c.tipo)), contatore);
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(w->Fatture_Id(), 0);
    // The list as it now stands: only the report nobody took.
    EXPECT_EQ(w->currentStep(), 2);
    EXPECT_EQ(ids(w->LstRapportini),
              c.altra == AltraScrivania::Elimina ? QList<int>({r[1], r[2]}) : QList<int>({r[2]}));
    // A second save from the list read again goes through.
    w->NextStep_Click();
    w->btnStampa_Click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("FATTURE"), documenti + 1);
  }
  // Every report in at most one invoice.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM (SELECT RT.RAPPORTINO FROM FATTURE_RAPPORTINI_RT RT "
                      "INNER JOIN FATTURE F ON RT.FATTURA=F.FATTURE_ID WHERE F.TIPO='Fattura' "
                      "GROUP BY RT.RAPPORTINO HAVING COUNT(*)>1)")
                .toInt(),
            0);
}

// The server cuts the desk's connection between two statements of a save (an administrator, a
// restart, the network): whichever they are, the save is refused with the query box, nothing of it
// stays on the server, the counter keeps its number, and the desk's next save goes through whole.
TEST_F(WizardTest, ASaveCutOffFromTheServerWritesNothingAndTheNextOneGoesThrough) {
  // The test needs the server's backend pid and a second session able to end it.
  if (TestDb::engine() != DAL::Engine::Postgres) GTEST_SKIP() << "a desk's connection to its server";
  DAL::Connection &amministratore = db.anotherDesk();
  // Two reports of the client not yet in a document, to save in a draft.
  const auto apriAlPasso3 = [&] {
    rapportino(cli, onorari, 100);
    rapportino(cli, onorari, 200);
    Wizard_Parcellazione *w = apri();
    aStep2(w, cli);
    w->NextStep_Click();
    EXPECT_EQ(w->currentStep(), 3);
    return w;
  };
  // The pid of the wizard's connection, read again for each attempt since a cut forces a new
  // connection.
  const auto processo = [&] { return db.db().queryNative("SELECT pg_backend_pid()").Fields(0).toInt(); };
  int salvati = 0;
  // After salvati saves: each save links the two reports created for it, since earlier ones
  // already sit in saved drafts; no totals or links may point at a missing document, and the
  // counter equals the saves.
  const auto tuttoCoerente = [&] {
    EXPECT_EQ(count("FATTURE"), salvati);
    EXPECT_EQ(count("FATTURE_TOTALI"), salvati);
    EXPECT_EQ(count("FATTURE_RAPPORTINI_RT"), 2 * salvati);
    EXPECT_EQ(count("FATTURE_TOTALI", "FATTURA NOT IN (SELECT FATTURE_ID FROM FATTURE)"), 0);
    EXPECT_EQ(count("FATTURE_RAPPORTINI_RT", "FATTURA NOT IN (SELECT FATTURE_ID FROM FATTURE)"), 0);
    EXPECT_EQ(progressivo("NUMERI_BOZZE").toInt(), salvati);
  };

  // A whole save first: the statements it sends, from its BEGIN to its COMMIT.
  QList<QByteArray> istruzioni;
  Wizard_Parcellazione *primo = apriAlPasso3();
  int pid = processo();
  // The hook records only this desk's backend; it is removed right after the save so later saves
  // run unobserved.
  DAL::PgSession::setBeforeSending([&](const DAL::PgSession::Sending &s) {
    if (s.backendPid == pid) istruzioni << s.statement;
  });
  primo->btnStampa_Click();
  DAL::PgSession::setBeforeSending(nullptr);
  ++salvati;
  tuttoCoerente();
  // More than four statements between BEGIN and COMMIT are required, so the loop cuts at several
  // points inside the transaction.
  const qsizetype inizio = istruzioni.indexOf("BEGIN"), fine = istruzioni.indexOf("COMMIT");
  ASSERT_GE(inizio, 0);
  ASSERT_GT(fine, inizio + 4) << istruzioni.join("\n").toStdString();

  // One attempt per statement from BEGIN to COMMIT inclusive: the backend is ended just before the
  // statement at that position is sent.
  for (qsizetype taglio = inizio; taglio <= fine; ++taglio) {
    SCOPED_TRACE(istruzioni[taglio].toStdString());
    Wizard_Parcellazione *w = apriAlPasso3();
    pid = processo();
    qsizetype dopoBegin = -1;
    bool tagliata = false;
    DAL::PgSession::setBeforeSending([&](const DAL::PgSession::Sending &s) {
      if (s.backendPid != pid) return;
      // dopoBegin restarts at each BEGIN, so positions count from the save's transaction and not
      // from reads made earlier on the connection; nothing is cut before a BEGIN.
      if (s.statement == "BEGIN") dopoBegin = 0;
      if (dopoBegin < 0 || dopoBegin++ != taglio - inizio) return;
      tagliata = true;
      // The second argument waits up to 10000 milliseconds for the backend to end, so the cut is
      // complete before the statement goes out.
      amministratore.queryNative(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid));
    });
    boxExpected();
    w->btnStampa_Click();
    DAL::PgSession::setBeforeSending(nullptr);
    EXPECT_TRUE(tagliata);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : ")) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains("La connessione al server del database si è interrotta"))
        << boxes.last().text.toStdString();
    boxes.clear();
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(w->Fatture_Id(), 0);
    // The desk's connection must not be left inside a transaction after the failure.
    EXPECT_FALSE(DAL::connection().inTransaction());
    tuttoCoerente();

    // The same desk saves again: a new connection, the whole document.
    w->btnStampa_Click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(Main::ErrOnSave);
    ++salvati;
    tuttoCoerente();
  }
}

TEST_F(WizardTest, AvantiChecksTheNumberAndWarnsOfAClientWithoutAnyAddress) {
  rapportino(cli, onorari, 100);
  // Bozza 5 exists, so 5 is refused at Avanti as used and 12a as not a whole number; 6 is free.
  documento("Bozza", 5, cli, {});
  Wizard_Parcellazione *w = apri();
  w->Cliente->SetValue(cli);
  const struct {
    const char *text;
    const char *box;
    const char *title;
  } cases[] = {
      {"12a", "Il valore del campo \"Numero\" non è valido", "Dato non valido"},
      {"5", "Numero documento per Bozza già utilizzato,impossibile duplicare bozze o fatture",
       "Errore Progressivo"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    w->Numero_Documento->setText(c.text);
    boxExpected();
    w->NextStep_Click();
    expectBox(QString::fromUtf8(c.box), c.title);
    EXPECT_EQ(w->currentStep(), 1);
  }
  w->Numero_Documento->setText("6");
  w->NextStep_Click();
  EXPECT_EQ(w->currentStep(), 2);
  EXPECT_EQ(boxes.count(), 0);

  // Neither a shipping nor a seat address: told, and the wizard goes on.
  w->prevStep_Click();
  // A client inserted with neither address gets a warning, but step 2 still opens with its report.
  const qint32 senza = insert("INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE) VALUES ('Cliente','Delta')");
  rapportino(senza, onorari, 100);
  w->Cliente->SetValue(senza);
  boxExpected();
  w->NextStep_Click();
  expectBox(QString::fromUtf8("Il cliente non ha né l'indirizzo di spedizione né quello della sede: "
                              "il documento stampato riporterà soltanto la ragione sociale."),
            "Parcellazione", Ui::Icon::Exclamation);
  EXPECT_EQ(w->currentStep(), 2);
  EXPECT_EQ(w->LstRapportini->topLevelItemCount(), 1);
}

// Each step under its caption; on step 3 every text whole in its label.
TEST_F(WizardTest, StepCaptionsAndStepThreeLabelsShowTheirWholeText) {
  impostazioni(true, 4, true, 20, false, iva20);
  db.exec("UPDATE CODICI_IVA SET DESCRIZIONE='Aliquota ordinaria'");
  // A three-decimal amount and a VAT description give the step-3 labels text to measure.
  rapportino(cli, onorari, 507.684);
  Wizard_Parcellazione *w = apri();
  const char *captions[] = {"Step1:Dati Documento", "Step 2:Lista Prestazioni", "Step 3:Dati Riepilogo"};
  // Captions are found by object name, lblStep1 to lblStep3; on step 3 only step 3's is visible.
  auto caption = [&](int step) {
    return w->findChild<QLabel *>(QString("lblStep%1").arg(step));
  };
  aStep2(w, cli);
  w->NextStep_Click();
  ASSERT_EQ(w->currentStep(), 3);
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(caption(step));
    EXPECT_EQ(caption(step)->text(), captions[step - 1]);
    EXPECT_EQ(caption(step)->isVisibleTo(w), step == 3);
  }
  for (const QLabel *l : w->TabStep3->findChildren<QLabel *>()) {
    if (l->text().isEmpty()) continue;
    SCOPED_TRACE(l->text().toStdString());
    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()));
  }
  EXPECT_EQ(w->lblDescrizioneIva[0]->text(), "Aliquota ordinaria");
}

// Editing hides every derivation rule, the drafts' one of an invoice too.
TEST_F(WizardTest, EditingAnInvoiceHidesTheDraftsRuleWithTheOthers) {
  const qint32 f = documento("Fattura", 1, cli, {rapportino(cli, onorari, 100)});
  Wizard_Parcellazione *w = apri();
  w->Tipo->SetValue("Fattura");
  EXPECT_TRUE(w->frmBozze->isVisibleTo(w));
  // The drafts frame sits inside Frame1, so hiding Frame1 on edit hides it and its controls with
  // it.
  EXPECT_EQ(w->frmBozze->parentWidget(), w->Frame1);
  w->Edit_Fattura(f);
  EXPECT_EQ(w->Tipo->GetValue(), "Fattura");
  EXPECT_FALSE(w->Frame1->isVisibleTo(w));
  EXPECT_FALSE(w->frmBozze->isVisibleTo(w));
  for (QWidget *rule : std::initializer_list<QWidget *>{w->flBozze, w->NumeroDa, w->NumeroA, w->flRap})
    EXPECT_FALSE(rule->isVisibleTo(w)) << rule->objectName().toStdString();
  EXPECT_EQ(boxes.count(), 0);
}

// Desk A reaches step 3 with the totals of a client's reports; desk B then changes one of them
// (allowed: it is in no document yet). What the document's lines and totals are made of (amount,
// item, quantity, time) refuses A's save: nothing is written, the list is read again with B's
// figures, and the next save holds totals that are what its lines give. A change of the note alone
// is no reason to refuse.
TEST_F(WizardTest, AReportChangedByAnotherDeskAfterTheTotalsRefusesTheSaveUntilTheyAreMadeAgain) {
  // Contribution 4% and withholding 20%; the first report is marked as made from the wizard and
  // given one hour, and each case changes one field of it.
  impostazioni(true, 4, true, 20, false, iva20);
  const qint32 altraVoce = voce("Prestazione", iva20, false, false, "Spese generali");
  const struct {
    const char *caso;
    const char *modifica;  // SET clause desk B writes on the first report (%1: another item)
    bool rifiutato;
    const char *importo;  // the first report's amount as step 2 lists it again
  } casi[] = {
      {"amount and time", "TEMPO_IMPIEGATO='02:00:00',IMPORTO_FATTURAZIONE=110", true, "110"},
      {"quantity", "QUANTITA=3", true, nullptr},
      {"time alone", "TEMPO_IMPIEGATO='01:30:00'", true, nullptr},
      {"item", "RAPPORTINI_VOCI_ID=%1", true, nullptr},
      {"note alone", "NOTE_ESTESE='Telefonata del lunedì'", false, nullptr},
  };
  DAL::Connection &scrivaniaB = db.anotherDesk();
  for (const auto &c : casi) {
    SCOPED_TRACE(c.caso);
    const qint32 cl = cliente(QString("Cliente %1").arg(c.caso));
    // The first report made from the wizard: its mark must survive a refused save.
    const QList<qint32> r{rapportino(cl, onorari, 45.65, QDate(2024, 5, 2), true, true),
                          rapportino(cl, onorari, 1204.75), rapportino(cl, onorari, 1100)};
    db.exec(QString("UPDATE RAPPORTINI SET TEMPO_IMPIEGATO='01:00:00' WHERE RAPPORTINI_ID=%1").arg(r[0]));
    Wizard_Parcellazione *w = apri();
    aStep2(w, cl);
    w->NextStep_Click();
    ASSERT_EQ(w->currentStep(), 3);
    // 45,65 + 1204,75 + 1100 = 2350,40 before B's change.
    ASSERT_EQ(w->lblPrestazioni->text(), "€ 2.350,40");

    // %1 is replaced only in the item case; each change goes through B's connection on r[0] alone.
    ASSERT_FALSE(scrivaniaB.exec(QString("UPDATE RAPPORTINI SET ") +
                                 QString::fromUtf8(c.modifica).replace("%1", QString::number(altraVoce)) +
                                 QString(" WHERE RAPPORTINI_ID=%1").arg(r[0])));
    const qint64 documenti = count("FATTURE");
    const QVariant contatore = progressivo("NUMERI_BOZZE");
    // A change of amount, quantity, time or item is refused; the note alone saves at once.
    if (c.rifiutato) {
      boxExpected();
      w->btnStampa_Click();
      expectBox(Billing::messaggioRapportiniModificati(1), "Parcellazione", Ui::Icon::Exclamation);
      EXPECT_EQ(count("FATTURE"), documenti);
      EXPECT_EQ(count("FATTURE_RAPPORTINI_RT", QString("RAPPORTINO=%1").arg(r[0])), 0);
      EXPECT_EQ(count("FATTURE_TOTALI"), documenti);
      EXPECT_EQ(progressivo("NUMERI_BOZZE"), contatore);
      EXPECT_EQ(count("RAPPORTINI", QString("CREATO_DA_PARCELLAZIONE=-1 AND RAPPORTINI_ID=%1").arg(r[0])), 1);
      EXPECT_TRUE(Main::ErrOnSave);
      EXPECT_EQ(w->Fatture_Id(), 0);
      // The list as it now stands, B's amount in it.
      ASSERT_EQ(w->currentStep(), 2);
      // Sorted before comparing, since the order of the list read again is not checked.
      QList<int> elencati = ids(w->LstRapportini);
      std::sort(elencati.begin(), elencati.end());
      EXPECT_EQ(elencati, QList<int>(r.begin(), r.end()));
      if (c.importo)
        EXPECT_EQ(w->LstRapportini->topLevelItem(static_cast<int>(ids(w->LstRapportini).indexOf(r[0])))->text(4),
                  c.importo);
      w->NextStep_Click();
      ASSERT_EQ(w->currentStep(), 3);
    }
    w->btnStampa_Click();
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(count("FATTURE"), documenti + 1);
    // The stored totals are those of the stored lines: fees, 4% contribution, VAT 20% on both,
    // withholding 20% on the fees.
    const qint32 id = db.scalar(QString("SELECT FATTURE_ID FROM FATTURE WHERE CLIENTE=%1").arg(cl)).toInt();
    const QString linee = QString("FROM RAPPORTINI R INNER JOIN RAPPORTINI_VOCI RV ON "
                                  "R.RAPPORTINI_VOCI_ID=RV.RAPPORTINI_VOCI_ID WHERE R.RAPPORTINI_ID IN "
                                  "(SELECT RAPPORTINO FROM FATTURE_RAPPORTINI_RT WHERE FATTURA=%1)")
                              .arg(id);
    const double p = db.scalar("SELECT SUM(R.IMPORTO_FATTURAZIONE) " + linee).toDouble();
    const double base = db.scalar("SELECT SUM(R.IMPORTO_FATTURAZIONE) " + linee + " AND RV.IMPONIBILE_CASSA=-1")
                            .toDouble();
    const double ra = db.scalar("SELECT SUM(R.IMPORTO_FATTURAZIONE) " + linee + " AND RV.IMPONIBILE_RA=-1")
                          .toDouble();
    // Note case, all three fees in both bases: contribution 4% of 2350,40 = 94,016, so 94,02;
    // document 2444,42; VAT 20% = 488,884, so 488,88; withholding 20% of 2350,40 = 470,08. In the
    // item case r[0]'s new item is in neither base, so both bases shrink.
    const double cassa = Money::round2(base * 4 / 100);
    const QString totali = QString("FROM FATTURE_TOTALI WHERE FATTURA=%1").arg(id);
    EXPECT_EQ(count("FATTURE_RAPPORTINI_RT", QString("FATTURA=%1").arg(id)), 3);
    EXPECT_NEAR(db.scalar("SELECT CASSA_PREVIDENZA " + totali).toDouble(), cassa, 1e-9);
    EXPECT_NEAR(db.scalar("SELECT TOTALE_DOCUMENTO " + totali).toDouble(), Money::round2(p + cassa), 1e-9);
    EXPECT_NEAR(db.scalar("SELECT TOTALE_IVA " + totali).toDouble(), Money::round2((p + cassa) * 20 / 100),
                1e-9);
    EXPECT_NEAR(db.scalar("SELECT RITENUTA_ACCONTO " + totali).toDouble(), Money::round2(ra * 20 / 100), 1e-9);
  }
}

// "Tipo" typed as the keyboard does: a text that is none of the list's values is refused at
// "Avanti" and nothing is saved; a value typed in another letter case is that value, written as
// the list writes it, with its own counter and frame.
TEST_F(WizardTest, ATypedTypeIsOneOfTheListsValuesOrIsRefusedAtAvanti) {
  const struct {
    const char *digitato;
    const char *tipo;  // nullptr: refused
    const char *contatore;
  } casi[] = {
      {"Nota di credito", nullptr, nullptr},
      {"bozza", "Bozza", "NUMERI_BOZZE"},
      {"FATTURA", "Fattura", "NUMERI_FATTURE"},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.digitato);
    const qint32 cl = cliente(QString("Cliente %1").arg(c.digitato));
    rapportino(cl, onorari, 100);
    Wizard_Parcellazione *w = apri();
    // Ctrl+A and then typing replaces the whole proposed text.
    QLineEdit *tipo = w->Tipo->Combo()->lineEdit();
    clickInText(tipo, 0);
    pressKey(tipo, Qt::Key_A, Qt::ControlModifier);
    typeInto(tipo, c.digitato);
    pressKey(tipo, Qt::Key_Tab);
    w->Cliente->SetValue(cl);
    if (!c.tipo) {
      boxExpected();
      // Avanti is clicked at its centre through mouse events rather than called directly.
      clickAt(w->NextStep, w->NextStep->rect().center());
      expectBox("Il tipo di documento deve essere uno dei valori dell'elenco (Bozza, Fattura).", "Parcellazione");
      EXPECT_EQ(w->currentStep(), 1);
      EXPECT_EQ(count("FATTURE"), 0);
      continue;
    }
    clickAt(w->NextStep, w->NextStep->rect().center());
    ASSERT_EQ(w->currentStep(), 2);
    EXPECT_EQ(w->Tipo->GetValue(), c.tipo);
    // GetProgressivo gives the number proposed for the type as the list writes it; after the save
    // that type's own counter table holds it.
    const qint64 numero = Billing::GetProgressivo(c.tipo);
    EXPECT_EQ(w->Numero_Documento->text(), QString::number(numero));
    w->NextStep_Click();
    w->btnStampa_Click();
    EXPECT_EQ(boxes.count(), 0);
    // Read back as stored, letter for letter.
    DAL::Recordset rs = db.db().query(QString("SELECT TIPO,NUMERO_DOCUMENTO FROM FATTURE WHERE CLIENTE=%1").arg(cl));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).toString(), QString(c.tipo));
    EXPECT_EQ(rs.Fields(1).toLongLong(), numero);
    EXPECT_EQ(progressivo(c.contatore).toLongLong(), numero);
  }
}

// The wizard with the keyboard alone: Space ticks and unticks the highlighted report of step 2,
// and the drafts' number bounds take a Tab stop only while they can be typed in.
TEST_F(WizardTest, SpaceTicksTheHighlightedReportAndLockedBoundsTakeNoTabStop) {
  const QList<qint32> r{rapportino(cli, onorari, 100), rapportino(cli, onorari, 200),
                        rapportino(cli, onorari, 300)};
  Wizard_Parcellazione *w = apri();
  w->Tipo->SetValue("Fattura");
  w->Cliente->SetValue(cli);
  // Every stop Tab makes from "Tipo" round the window.
  const auto fermate = [&] {
    QSet<QWidget *> viste;
    QApplication::setActiveWindow(main);
    w->Tipo->setFocus(Qt::TabFocusReason);
    // At most 40 Tabs round the window, stopping early if no widget holds focus.
    for (int i = 0; i < 40; ++i) {
      QWidget *f = QApplication::focusWidget();
      if (!f) break;
      viste.insert(f);
      QTest::keyClick(f, Qt::Key_Tab);
    }
    return viste;
  };
  ASSERT_FALSE(w->frmBozze->isHidden());
  ASSERT_TRUE(w->flBozze->isChecked());
  QSet<QWidget *> viste = fermate();
  EXPECT_TRUE(viste.contains(w->NumeroDa));
  EXPECT_TRUE(viste.contains(w->NumeroA));
  // Space on the checkbox turns the rule off, and the bounds then leave the Tab chain; once it is
  // on again they come back.
  w->flBozze->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w->flBozze, Qt::Key_Space);
  ASSERT_FALSE(w->flBozze->isChecked());
  viste = fermate();
  EXPECT_FALSE(viste.contains(w->NumeroDa));
  EXPECT_FALSE(viste.contains(w->NumeroA));
  w->flBozze->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w->flBozze, Qt::Key_Space);
  viste = fermate();
  EXPECT_TRUE(viste.contains(w->NumeroDa));

  // "Avanti" with the keyboard, then Tab to the list.
  QApplication::setActiveWindow(main);
  w->NextStep->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w->NextStep, Qt::Key_Space);
  ASSERT_EQ(w->currentStep(), 2);
  QTreeWidget *lista = w->LstRapportini;
  // Tab from Avanti until the list has focus, at most 10 presses.
  for (int i = 0; i < 10 && QApplication::focusWidget() != lista; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), lista);
  // Down moves the highlight to row 1; Space toggles that row's tick, and a second Space ticks it
  // again.
  QTest::keyClick(lista, Qt::Key_Down);
  ASSERT_EQ(lista->currentItem(), lista->topLevelItem(1));
  QTest::keyClick(lista, Qt::Key_Space);
  EXPECT_EQ(lista->topLevelItem(1)->checkState(0), Qt::Unchecked);
  QTest::keyClick(lista, Qt::Key_Space);
  EXPECT_EQ(lista->topLevelItem(1)->checkState(0), Qt::Checked);
  QTest::keyClick(lista, Qt::Key_Up);
  QTest::keyClick(lista, Qt::Key_Space);
  EXPECT_EQ(lista->topLevelItem(0)->checkState(0), Qt::Unchecked);
  // A row highlighted by a click on its description.
  const QRect descrizione = lista->visualItemRect(lista->topLevelItem(2));
  // x is the middle of column 2, the description, so the click highlights row 2 without touching
  // its tick box in column 0.
  const int x = lista->header()->sectionViewportPosition(2) + lista->header()->sectionSize(2) / 2;
  clickAt(lista->viewport(), QPoint(x, descrizione.center().y()));
  ASSERT_EQ(lista->currentItem(), lista->topLevelItem(2));
  ASSERT_EQ(lista->topLevelItem(2)->checkState(0), Qt::Checked);
  QTest::keyClick(lista, Qt::Key_Space);
  EXPECT_EQ(lista->topLevelItem(2)->checkState(0), Qt::Unchecked);
  QTest::keyClick(lista, Qt::Key_Space);
  EXPECT_EQ(lista->topLevelItem(2)->checkState(0), Qt::Checked);
  // Final ticks: row 0 off, row 1 on, row 2 off, so step 3 sums only the 200 report.
  QTest::keyClick(lista, Qt::Key_Space);
  EXPECT_EQ(lista->topLevelItem(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(lista->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(lista->topLevelItem(2)->checkState(0), Qt::Unchecked);
  w->NextStep_Click();
  ASSERT_EQ(w->currentStep(), 3);
  EXPECT_EQ(w->lblPrestazioni->text(), "€ 200,00");
  EXPECT_EQ(boxes.count(), 0);
}

// The document's date half typed in step 1, then the ▁ on the wizard's own title bar inside the
// frame and its restore button: the keyboard is back in the date with the same text, the rest typed
// wherever the keyboard is finishes that date, and no tick changed.
TEST_F(WizardTest, TheDateHalfTypedBeforeTheWizardsOwnMinimiseIsFinishedThere) {
  Wizard_Parcellazione *w = apri();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->subWindow());
  // Every checkbox's state is noted first, to show afterwards that the interruption changed no
  // tick.
  const QList<QCheckBox *> ticks = w->findChildren<QCheckBox *>();
  QList<bool> ticked;
  for (QCheckBox *t : ticks) ticked << t->isChecked();
  QDateTimeEdit *box = w->Data_Documento->editor();
  clickInText(box, -1);
  typeInto(box, "15/06");
  interrupt(box, Away::OwnFrameMinimised, boxes);
  EXPECT_EQ(QApplication::focusWidget(), box);
  EXPECT_EQ(box->findChild<QLineEdit *>()->text(), "15/06");
  // The rest is typed wherever focus now is; commitTypedIn then commits the editor's text into the
  // date.
  typeAtKeyboard("/2023");
  EXPECT_TRUE(commitTypedIn(w));
  EXPECT_EQ(w->Data_Documento->date(), QDate(2023, 6, 15));
  QList<bool> after;
  for (QCheckBox *t : ticks) after << t->isChecked();
  EXPECT_EQ(after, ticked);
  EXPECT_EQ(boxes.count(), 0);
}
