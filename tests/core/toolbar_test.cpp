#include <QAction>
#include <QMdiSubWindow>

#include "startup_fixture.h"
#include "ui/windowsteps.h"

namespace {

class ToolbarTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    WindowRegistry &reg = WindowRegistry::instance();
    reg.registerWindow("Clienti", [] { return new RecordWindow(true); });
    reg.registerWindow("Rapportini_Validazione", [] { return new ListWindow; });
    registerAllegati();
    main = Main::instance();
    main->show();
    bar = main->Toolbar1();
  }
  QString states() {  // Nuovo Modifica Salva Annulla Cerca Allega, 1 = on
    QString s;
    for (const char *k : {"Nuovo", "Modifica", "Salva", "Annulla", "Cerca", "Allega"})
      s += bar->isOn(k) ? "1" : "0";
    return s;
  }
  void allOn() {
    for (const QString &k : bar->keys()) bar->setOn(k, true);
  }
  // As the attachments window registers itself: the record is read when the button is pressed.
  static void registerAllegati() {
    using namespace WindowSteps;
    WindowRegistry::instance().registerWindow(
        "Allegati", [] { return new ListWindow; },
        {{WindowOpener::toolbarButton("Allega"),
          open(call(
              "MostraAllegati", [] { return AllegaId(); }, [] { return AllegaTipo(); }))}});
  }
  RecordWindow *clienti() { return qobject_cast<RecordWindow *>(WindowRegistry::instance().show("Clienti")); }
  Main *main = nullptr;
  Ui::Toolbar *bar = nullptr;
};

TEST_F(ToolbarTest, ActivationPutsTheToolbarInBrowseState) {
  allOn();
  RecordWindow *w = clienti();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->activations, 1);
  EXPECT_EQ(states(), "110000");  // canEdit: "Modifica" on
  allOn();
  WindowRegistry::instance().show("Rapportini_Validazione");  // a plain window: canEdit false
  EXPECT_EQ(states(), "100000");
}

TEST_F(ToolbarTest, RecordButtonsCallTheActiveWindowByName) {
  RecordWindow *w = clienti();
  main->Toolbar1_ButtonClick("Nuovo");
  EXPECT_EQ(w->newRows, 1);
  EXPECT_EQ(states(), "111100");

  // A refused save keeps the window in edit mode and still restores its buttons.
  w->refuseSave = true;
  main->Toolbar1_ButtonClick("Salva");
  EXPECT_EQ(w->saves, 1);
  EXPECT_EQ(w->restores, 1);
  EXPECT_TRUE(bar->isOn("Salva"));
  EXPECT_TRUE(bar->isOn("Annulla"));
  // The next save starts from ErrOnSave false.
  w->refuseSave = false;
  bar->setOn("Nuovo", false);
  main->Toolbar1_ButtonClick("Salva");
  EXPECT_EQ(w->restores, 2);
  EXPECT_EQ(states(), "110000");

  main->Toolbar1_ButtonClick("Cerca");
  EXPECT_EQ(states(), "110000");

  w->subWindow()->showMaximized();
  main->Toolbar1_ButtonClick("Annulla");
  EXPECT_EQ(w->cancels, 1);
  EXPECT_FALSE(w->subWindow()->isMaximized());
}

TEST_F(ToolbarTest, MissingOperationIsAFailedCall) {
  WindowRegistry::instance().show("Rapportini_Validazione");
  allOn();
  main->Toolbar1_ButtonClick("Nuovo");
  EXPECT_EQ(states(), "110011");  // "Salva" and "Annulla" off, the rest untouched
  allOn();
  main->Toolbar1_ButtonClick("Annulla");  // fails: buttons stay
  main->Toolbar1_ButtonClick("Salva");
  EXPECT_EQ(states(), "111111");
  EXPECT_FALSE(Ui::CallByName(nullptr, "NewRow"));
}

TEST_F(ToolbarTest, AttachmentsFollowTheShownRecord) {
  main->refreshCommands();
  EXPECT_FALSE(bar->isOn("Allega"));  // its window being built does not turn it on
  RecordWindow *w = clienti();
  EXPECT_FALSE(bar->isOn("Allega"));
  AbilitaAllega(42, 1);
  EXPECT_TRUE(bar->isOn("Allega"));
  main->Toolbar1_ButtonClick("Allega");
  auto *allegati = qobject_cast<ListWindow *>(WindowRegistry::instance().existing("Allegati"));
  ASSERT_TRUE(allegati);
  EXPECT_EQ(allegati->shownRecord, 42);
  EXPECT_EQ(allegati->shownKind, 1);
  EXPECT_FALSE(allegati->isVisible());
  ShowChildForm(w, false);
  EXPECT_FALSE(bar->isOn("Allega"));
  EXPECT_EQ(AllegaId(), 42);  // kept until the next AbilitaAllega
  AbilitaAllega(7, 2);
  main->Toolbar1_ButtonClick("Allega");
  EXPECT_EQ(allegati->shownRecord, 7);
  EXPECT_EQ(allegati->shownKind, 2);
}

TEST_F(ToolbarTest, AttachmentsWithoutTheirWindowDoNothing) {
  WindowRegistry::instance().registerWindow("Allegati", nullptr);  // not built
  RecordWindow *w = clienti();
  AbilitaAllega(42, 1);
  main->Toolbar1_ButtonClick("Allega");
  EXPECT_EQ(WindowRegistry::instance().existing("Allegati"), nullptr);
  EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
  EXPECT_TRUE(bar->isOn("Allega"));
}

TEST_F(ToolbarTest, NavigationButtonsOpenTheirWindowsOnlyWhenBuilt) {
  using namespace WindowSteps;
  WindowRegistry::instance().registerWindow(
      "Rapportini", [] { return new RecordWindow; },
      {{WindowOpener::toolbarButton("Rapportini"),
        showNormal(set("OpenFromScadenze", false), call("Restore_Object_Position"))}});
  main->refreshCommands();
  EXPECT_TRUE(bar->isOn("Rapportini"));
  EXPECT_FALSE(bar->isOn("Agenda"));
  bar->button("Rapportini")->trigger();
  QWidget *w = WindowRegistry::instance().existing("Rapportini");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->property("OpenFromScadenze"), QVariant(false));
  EXPECT_EQ(bar->button("RapportiniSettimana")->toolTip(), "Consunitvazione Settimanale");
  EXPECT_EQ(bar->keys().first(), "Nuovo");
  EXPECT_EQ(bar->keys().at(8), QString::fromUtf8("attività"));
}

}  // namespace
