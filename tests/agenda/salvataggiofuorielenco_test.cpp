#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "agenda_fixture.h"
#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/lookup.h"
#include "deadlines/deadlineswindows.h"
#include "forms/registryeditor.h"
#include "registries/registrieswindows.h"

namespace {

// The record windows whose list a search or a state narrows: activities, calls, meetings,
// clients and deadlines.
class SalvataggioFuoriElencoTest : public AgendaTest {
 protected:
  void SetUp() override {
    AgendaTest::SetUp();
    registerRegistriesWindows();
    registerDeadlinesWindows();
    main->refreshCommands();
  }
  // The user types `text` over what the box shows (a text box, or the box of a date).
  void typeOver(QWidget *box, const QString &text) {
    clickInText(box, 0);
    pressKey(box, Qt::Key_A, Qt::ControlModifier);
    typeInto(box, text);
  }
};

// Saved with a value its list leaves out (a state the list does not show, a name or a day its
// search does not take), or one its list shows without highlighting it, a record leaves its window
// in one state, toolbar and detail alike: browsing, with no detail left behind that takes typing
// no "Salva" would write, and the list free for another record.
TEST_F(SalvataggioFuoriElencoTest, ASaveTheListLeavesOutLeavesTheWindowBrowsing) {
  const QDate oggi = Clock::today();
  const qint32 cliente =
      insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA,STATO) VALUES ('Alfa Srl','Cliente',-1)");
  const qint32 tipo = insert("INSERT INTO TIPI_SCADENZE (DESCRIZIONE) VALUES ('Versamento IVA')");
  const auto scalar = [this](const QString &sql) { return db.scalar(sql).toString(); };
  const struct {
    const char *window, *menu;
    std::function<qint32()> row;               // a record the list shows
    std::function<void(QWidget *)> search;     // the search that lists it, when one is needed
    std::function<void(QWidget *)> leave;      // what the user changes in "Modifica"
    std::function<bool(qint32)> saved;
  } cases[] = {
      {"Attivita", "ListaAttività", [&] { return activity("Sopralluogo", op, oggi.addDays(1)); }, nullptr,
       [](QWidget *w) { w->findChild<Lookup *>("Stato")->SetValue("Eseguita"); },
       [&](qint32 id) {
         return scalar(QString("SELECT STATO FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(id)) == "Eseguita";
       }},
      {"Attivita_call_center", "CallCenter",
       [&] { return activity("Richiamare", op, oggi, "Pianificata", "9:00", "", "Telefonata"); }, nullptr,
       [](QWidget *w) { w->findChild<Lookup *>("Stato")->SetValue("Eseguita"); },
       [&](qint32 id) {
         return scalar(QString("SELECT STATO FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(id)) == "Eseguita";
       }},
      {"Riunioni", "mnRiunioni",
       [&] {
         return insert(QString("INSERT INTO RIUNIONI (ARGOMENTO,DATA,ORA,DURATA_PREVISTA,CREATA_DA) VALUES "
                               "('Budget','%1','15:00','01:00',%2)")
                           .arg(oggi.toString(Qt::ISODate))
                           .arg(op));
       },
       nullptr,
       [this](QWidget *w) {
         auto *argomento = w->findChild<QLineEdit *>("Argomento");
         clickInText(argomento, -1);
         typeInto(argomento, " 2025");
       },
       [&](qint32 id) {
         return scalar(QString("SELECT ARGOMENTO FROM RIUNIONI WHERE RIUNIONI_ID=%1").arg(id)) == "Budget 2025";
       }},
      {"Clienti", "inserimentocliente", [&] { return cliente; },
       [](QWidget *w) {
         w->findChild<QLineEdit *>("Ragione_Soc")->setText("Alfa");
         w->findChild<QPushButton *>("Search")->click();
       },
       [this](QWidget *w) { typeOver(w->findChild<QLineEdit *>("Ragione_Sociale"), "Gamma Srl"); },
       [&](qint32 id) {
         return scalar(QString("SELECT RAGIONE_SOCIALE FROM CLIENTI WHERE CLIENTI_ID=%1").arg(id)) ==
                "Gamma Srl";
       }},
      {"Gestione_Scadenze", "mnScadenze",
       [&] {
         return insert(QString("INSERT INTO SCADENZE (DATA,TIPO,CLIENTE,DESCRIZIONE) VALUES "
                               "('%1',%2,%3,'Liquidazione')")
                           .arg(oggi.addDays(5).toString(Qt::ISODate))
                           .arg(tipo)
                           .arg(cliente));
       },
       [&](QWidget *w) {
         auto *dal = w->findChild<DTPicker *>("DataIni");
         dal->setChecked(true);
         dal->setValue(oggi);
         w->findChild<QPushButton *>("Refresh")->click();
       },
       [&](QWidget *w) {
         typeOver(w->findChild<DTPicker *>("Data")->editor(), oggi.addDays(-5).toString("dd/MM/yyyy"));
       },
       [&](qint32 id) {
         return db.scalar(QString("SELECT DATA FROM SCADENZE WHERE SCADENZE_ID=%1").arg(id)).toDate() ==
                oggi.addDays(-5);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    const qint32 id = c.row();
    main->menuItem(c.menu)->trigger();
    auto *w = qobject_cast<RegistryEditor *>(WindowRegistry::instance().existing(c.window));
    ASSERT_TRUE(w && w->isVisible());
    if (c.search)
      c.search(w);
    else
      w->CList1->Refresh();  // the frame loaded the window before the record was there
    ASSERT_GT(w->CList1->IndexOf(id), 0);
    w->CList1->setRecordID(id);
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    c.leave(w);
    saveAtKeyboard(w);
    EXPECT_EQ(boxes.count(), 0);
    boxes.clear();
    EXPECT_FALSE(Main::ErrOnSave);
    EXPECT_TRUE(c.saved(id));
    EXPECT_EQ(w->CList1->RecordID(), 0);
    EXPECT_FALSE(on("Salva"));
    EXPECT_FALSE(on("Annulla"));
    EXPECT_FALSE(DAL::IsEditing(w));
    EXPECT_TRUE(w->Dettaglio->isHidden());
    QWidget *focus = QApplication::focusWidget();
    EXPECT_FALSE(focus && w->Dettaglio->isAncestorOf(focus) && focus->isVisible())
        << "the keyboard is left in the saved detail";
  }
}

}  // namespace
