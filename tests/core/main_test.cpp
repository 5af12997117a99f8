#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "binders/binders.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "online/plumedo.h"
#include "seam_fakes.h"
#include "startup/corewindows.h"
#include "startup_fixture.h"
#include "ui/program.h"
#include "ui/windowsteps.h"

namespace {

using namespace WindowSteps;

class MainTest : public StartupTest {
 protected:
  RecordWindow *record(const QString &name) {
    return qobject_cast<RecordWindow *>(WindowRegistry::instance().existing(name));
  }
  void registerRecord(const QString &name) {
    WindowRegistry::instance().registerWindow(name, [] { return new RecordWindow; });
  }
  static CommandWindow *command(const QString &name) {
    return qobject_cast<CommandWindow *>(WindowRegistry::instance().existing(name));
  }
  // Windows of later subsystems, with the steps they register for the frame's entries and buttons.
  static void registerCommandWindows() {
    WindowRegistry &reg = WindowRegistry::instance();
    auto factory = [] { return new CommandWindow; };
    reg.registerWindow(
        "Attivita", factory,
        {{WindowOpener::menuEntry("ListaAttività"),
          show(set("extData_Pianificata", [] { return QDateTime(Clock::today(), QTime(0, 0)); }),
               set("extOra_Pianificata", QDateTime(QDate(1899, 12, 30), QTime(0, 0))),
               call("Restore_Object_Position"))},
         {WindowOpener::toolbarButton("attività"), showNormal(call("Restore_Object_Position"))}});
    reg.registerWindow("Rapportini", factory,
                       {{WindowOpener::menuEntry("InserimentoRapportino"),
                         show(set("OpenFromScadenze", false), call("Restore_Object_Position"))},
                        {WindowOpener::toolbarButton("Rapportini"),
                         showNormal(set("OpenFromScadenze", false), call("Restore_Object_Position"))}});
    reg.registerWindow("Wizard_Parcellazione", factory,
                       {{WindowOpener::menuEntry("mnParcellazione"), WindowSteps::open(call("Emetti_Fattura"))}});
    reg.registerWindow("Forfait", factory,
                       {{WindowOpener::menuEntry("InserimentoForfait"), moveToTopThenShow()}});
    reg.registerWindow(
        "Plumedo", factory,
        {{WindowOpener::menuEntry("mnLinkVuzavAdezid"), WindowSteps::open(call("LoadPage", "Documenti_Tipo.Asp", true))}});
  }
};

TEST_F(MainTest, CaptionMenusAndEntriesLiveOnlyWithTheirWindows) {
  registerRecord("Categorie");
  registerRecord("Plumedo");
  Main *main = Main::instance();
  EXPECT_EQ(main->windowTitle(), "Orvix Calvasto :: Menù Principale");
  QStringList tops;
  for (QAction *a : main->menuBar()->actions()) tops << a->text();
  EXPECT_EQ(tops,
            QStringList({"Amministrazione", "Parcellazione", "Gestione attività", "Pratiche",
                         "Gestione Posta", "Report", "Servizi on-line", "Finestre", "Help", "Fine Lavoro"}));
  EXPECT_EQ(main->menuItem("ListaAttività")->text(), "Lista Attività");
  EXPECT_EQ(main->menuItem("mnModalita_Pagamento")->text(), "Gestione Modalità Pagamento");
  EXPECT_TRUE(main->menuItem("Separatore10")->isSeparator());
  EXPECT_EQ(main->menuItem("Guida")->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_TRUE(main->menuItem("GestioneCategorie")->isEnabled());
  EXPECT_FALSE(main->menuItem("GestioneDivisioni")->isEnabled());
  EXPECT_TRUE(main->menuItem("mnLinkVuzavAdezid")->isEnabled());
  EXPECT_FALSE(main->menuItem("mnLinkCentroAssistenza")->isEnabled());  // never, even with its window
  EXPECT_TRUE(main->menuItem("Esci")->isEnabled());
  EXPECT_EQ(main->preloadKeys().size(), 15);
  EXPECT_EQ(main->Polling1()->interval(), 60000);
  EXPECT_TRUE(main->Polling1()->isActive());
  // A window registered later makes its entry live.
  registerRecord("Divisioni");
  main->refreshCommands();
  EXPECT_TRUE(main->menuItem("GestioneDivisioni")->isEnabled());
}

// What a menu shows of an entry's text: "&&" is an "&", a lone "&" marks the shortcut letter.
QString shownText(const QString &text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && ++i == text.size()) break;
    shown += text[i];
  }
  return shown;
}

TEST_F(MainTest, CaptionsShowAsWrittenWithoutShortcutLetters) {
  Main *main = Main::instance();
  for (const QString &name : main->menuItemNames()) {
    SCOPED_TRACE(name.toStdString());
    const QAction *a = main->menuItem(name);
    if (a->isSeparator()) continue;
    EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty());
    EXPECT_EQ(shownText(a->text()), main->caption(name));
  }
  EXPECT_EQ(main->caption("mnLinkVuzavAdezid"), "Rador & Zediv Business Center");
  EXPECT_EQ(shownText(main->menuItem("mnLinkVuzavAdezid")->text()), "Rador & Zediv Business Center");
  EXPECT_EQ(main->caption("GestioneAttività"), "Gestione attività");
  EXPECT_EQ(main->caption("Separatore10"), "-");
}

TEST_F(MainTest, MenuEntryShowsTheOneInstance) {
  registerRecord("Categorie");
  Main *main = Main::instance();
  main->show();
  main->menuItem("GestioneCategorie")->trigger();
  RecordWindow *first = record("Categorie");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->loads, 1);
  main->menuItem("GestioneCategorie")->trigger();
  EXPECT_EQ(record("Categorie"), first);
  EXPECT_EQ(first->loads, 1);
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(WindowRegistry::instance().activeChild(), first);
}

TEST_F(MainTest, HiddenKeepsStateClosedUnloads) {
  registerRecord("Categorie");
  Main *main = Main::instance();
  main->show();
  WindowRegistry &reg = WindowRegistry::instance();
  auto *w = qobject_cast<RecordWindow *>(reg.show("Categorie"));
  ASSERT_TRUE(w);
  w->state = "in corso";
  w->hide();
  EXPECT_FALSE(w->subWindow()->isVisible());  // its frame goes with it
  EXPECT_EQ(reg.show("Categorie"), w);
  EXPECT_EQ(w->state, "in corso");
  EXPECT_TRUE(w->subWindow()->isVisible());
  // Minimizing hides the window inside its frame, which stays.
  w->subWindow()->showMinimized();
  EXPECT_TRUE(w->subWindow()->isVisible());
  w->subWindow()->showNormal();
  EXPECT_TRUE(w->isVisible());

  w->refuseClose = true;
  EXPECT_FALSE(w->subWindow()->close());
  EXPECT_EQ(reg.existing("Categorie"), w);
  w->refuseClose = false;
  int unloads = 0;
  QObject::connect(w, &QObject::destroyed, [&] { unloads = 1; });
  EXPECT_TRUE(w->subWindow()->close());  // the user's close box
  EXPECT_EQ(w->unloads, 1);
  EXPECT_EQ(reg.existing("Categorie"), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(unloads, 1);
  auto *again = qobject_cast<RecordWindow *>(reg.show("Categorie"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->loads, 1);
  EXPECT_TRUE(again->state.isEmpty());
}

// A child window opens whole inside the frame's area wherever it was left or placed; one larger
// than the area starts at its top left corner, keeps its size and the area scrolls.
TEST_F(MainTest, ChildWindowsOpenWholeInsideTheArea) {
  WindowRegistry &reg = WindowRegistry::instance();
  // A window that leaves its place to the area when activated.
  struct Unplaced : Ui::Form {
    void activateStep() override {}
  };
  reg.registerWindow("Forfait", [] {
    auto *w = new Unplaced;
    w->resize(500, 300);
    return w;
  }, {{WindowOpener::menuEntry("InserimentoForfait"), moveToTopThenShow()}});
  reg.registerWindow("Pratiche", [] {
    auto *w = new RecordWindow;
    w->setMinimumSize(1500, 1100);
    return w;
  });
  Main *main = Main::instance();
  main->resize(1000, 700);
  main->show();
  QApplication::processEvents();
  const QRect area(QPoint(), main->mdiArea()->viewport()->size());
  ASSERT_LT(area.width(), 1500);
  auto *forfait = qobject_cast<Ui::Form *>(reg.show("Forfait"));
  ASSERT_TRUE(forfait);
  for (const QPoint left : {QPoint(900, 600), QPoint(-200, 300), QPoint(700, 0)}) {
    SCOPED_TRACE(left.x());
    forfait->subWindow()->move(left);
    forfait->hide();
    main->menuItem("InserimentoForfait")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(forfait->subWindow()->geometry()));
    EXPECT_EQ(forfait->size(), QSize(500, 300));
  }
  auto *pratiche = qobject_cast<RecordWindow *>(reg.show("Pratiche"));
  ASSERT_TRUE(pratiche);
  QApplication::processEvents();
  EXPECT_EQ(pratiche->subWindow()->pos(), QPoint(0, 0));
  EXPECT_GE(pratiche->width(), 1500);
  EXPECT_GE(pratiche->height(), 1100);
}

TEST_F(MainTest, EntriesWithStepsOfTheirOwn) {
  registerCommandWindows();
  Main *main = Main::instance();
  main->show();
  const QString today = QDateTime(Clock::today(), QTime(0, 0)).toString(Qt::ISODate);
  struct Case {
    const char *entry, *window;
    QString calls;  // what the window saw, in order
    bool shown;
  } cases[] = {
      {"ListaAttività", "Attivita",
       "Restore_Object_Position shown extData_Pianificata=" + today +
           " extOra_Pianificata=1899-12-30T00:00:00",
       true},
      // Left in short mode by another window: the entry puts the full layout back.
      {"InserimentoRapportino", "Rapportini", "Restore_Object_Position shown OpenFromScadenze=false", true},
      {"mnParcellazione", "Wizard_Parcellazione", "Emetti_Fattura hidden", false},
      {"mnLinkVuzavAdezid", "Plumedo", "LoadPage(Documenti_Tipo.Asp,true) hidden", false},
      {"InserimentoForfait", "Forfait", "", true},
  };
  command("Rapportini")->setProperty("OpenFromScadenze", true);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    main->menuItem(QString::fromUtf8(c.entry))->trigger();
    CommandWindow *w = command(c.window);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->calls.join('|'), c.calls);
    EXPECT_EQ(w->isVisible(), c.shown);
  }
  EXPECT_EQ(command("Forfait")->subWindow()->y(), 0);

  // The toolbar's "attività" only restores the layout: the planned date stays as it was.
  command("Attivita")->calls.clear();
  command("Attivita")->setProperty("extData_Pianificata", QVariant());
  command("Attivita")->subWindow()->showMinimized();
  main->Toolbar1_ButtonClick(QString::fromUtf8("attività"));
  EXPECT_EQ(command("Attivita")->calls,
            QStringList{"Restore_Object_Position shown extOra_Pianificata=1899-12-30T00:00:00"});
  EXPECT_FALSE(command("Attivita")->subWindow()->isMinimized());
  // The planned date is read when the entry is chosen, not when the window registered.
  command("Attivita")->calls.clear();
  struct SystemClockAfter {
    ~SystemClockAfter() { Clock::setOverride({}); }
  } systemClockAfter;
  Clock::setOverride([] { return QDateTime(QDate(2031, 5, 6), QTime(9, 30)); });
  main->menuItem(QString::fromUtf8("ListaAttività"))->trigger();
  EXPECT_EQ(command("Attivita")->property("extData_Pianificata").toDateTime(),
            QDateTime(QDate(2031, 5, 6), QTime(0, 0)));
}

// A step belongs to its opener: the menu entry and the toolbar button of one window, even of the
// same name ("Desktop"), run each their own; an opener without a step shows the window.
TEST_F(MainTest, AStepRunsOnlyForItsOpener) {
  WindowRegistry &reg = WindowRegistry::instance();
  auto factory = [] { return new CommandWindow; };
  reg.registerWindow("VirtualDesktop", factory,
                     {{WindowOpener::menuEntry("Desktop"), show(call("Emetti_Fattura"))}});
  reg.registerWindow("Rapportini", factory,
                     {{WindowOpener::toolbarButton("Rapportini"), WindowSteps::open(call("Restore_Object_Position"))}});
  Main *main = Main::instance();
  main->show();
  struct Case {
    bool menu;
    const char *opener, *window;
    QString calls;
    bool shown;
  } cases[] = {
      {true, "Desktop", "VirtualDesktop", "Emetti_Fattura shown", true},
      {false, "Desktop", "VirtualDesktop", "", true},
      {true, "InserimentoRapportino", "Rapportini", "", true},
      {false, "Rapportini", "Rapportini", "Restore_Object_Position hidden", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.opener);
    SCOPED_TRACE(c.menu ? "menu" : "toolbar");
    reg.unload(c.window);
    if (c.menu)
      main->menuItem(c.opener)->trigger();
    else
      main->Toolbar1_ButtonClick(c.opener);
    CommandWindow *w = command(c.window);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->calls.join('|'), c.calls);
    EXPECT_EQ(w->isVisible(), c.shown);
  }
  // Registering the window again replaces its steps.
  reg.registerWindow("VirtualDesktop", factory);
  reg.unload("VirtualDesktop");
  main->menuItem("Desktop")->trigger();
  ASSERT_TRUE(command("VirtualDesktop"));
  EXPECT_TRUE(command("VirtualDesktop")->calls.isEmpty());
}

// Menu rights hold for a window opened through its step: a button cannot open what the menu shuts.
TEST_F(MainTest, StepsKeepTheMenuRights) {
  registerCommandWindows();
  Main *main = Main::instance();
  main->show();
  ASSERT_TRUE(main->hideMenuControl(QString::fromUtf8("GestioneAttività")));
  main->Toolbar1_ButtonClick(QString::fromUtf8("attività"));
  main->Toolbar1_ButtonClick("Rapportini");
  for (const char *name : {"Attivita", "Rapportini"}) {  // preloaded with the frame
    SCOPED_TRACE(name);
    ASSERT_TRUE(command(name));
    EXPECT_TRUE(command(name)->calls.isEmpty());
    EXPECT_FALSE(command(name)->isVisible());
  }
  EXPECT_FALSE(main->Toolbar1()->isOn("Rapportini"));
}

// The step the on-line services window registers itself.
TEST_F(MainTest, BusinessCenterEntryLoadsTheListingPage) {
  FakeWebViews views;
  Configurazione().setItem("PlumedoAddress", "https://servizi.example.it");
  registerCoreWindows();
  Main *main = Main::instance();
  main->show();
  EXPECT_TRUE(main->menuItem("mnLinkVuzavAdezid")->isEnabled());
  main->menuItem("mnLinkVuzavAdezid")->trigger();
  auto *w = qobject_cast<Plumedo *>(WindowRegistry::instance().existing("Plumedo"));
  ASSERT_TRUE(w);
  auto *browser = dynamic_cast<RecordingWebView *>(w->Browser());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->url().toString(), "https://servizi.example.it/ecommerce2/lista/lista.php?id_aff=111");
  EXPECT_TRUE(w->isVisible());
  // A child of the frame like every other, listed under "Finestre".
  auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->mdiArea(), main->mdiArea());
  EXPECT_FALSE(w->isWindow());
  EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
  auto *finestre = main->findChild<QMenu *>("Finestre");
  ASSERT_TRUE(finestre);
  emit finestre->aboutToShow();
  QStringList listed;
  for (QAction *a : finestre->actions()) listed << a->text();
  EXPECT_TRUE(listed.contains("Servizi on line")) << listed.join(", ").toStdString();
}

// Windows of their own open over the frame: owned by it, so that the window manager never puts
// them behind it, and centred on it. The record picker waits modally; the password window not.
TEST_F(MainTest, WindowsOfTheirOwnOpenOwnedByTheFrameAndCentredOnIt) {
  registerCoreWindows();
  WindowRegistry &reg = WindowRegistry::instance();
  Main *main = Main::instance();
  main->setGeometry(40, 30, 720, 520);  // inside the test screen
  main->show();
  const QPoint centre = main->frameGeometry().center();
  auto check = [&](QWidget *w) {
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->parentWidget(), main);
    ASSERT_TRUE(w->windowHandle());
    EXPECT_EQ(w->windowHandle()->transientParent(), main->windowHandle());
    EXPECT_LE((w->frameGeometry().center() - centre).manhattanLength(), 4)
        << w->frameGeometry().center().x() << "," << w->frameGeometry().center().y();
  };
  for (int opening = 0; opening < 2; ++opening) {  // each opening, also after it was moved
    SCOPED_TRACE(opening);
    bool checked = false;
    whenModal([&] {
      SCOPED_TRACE("HelpDialog");
      QWidget *picker = reg.existing("HelpDialog");
      check(picker);
      EXPECT_TRUE(picker->isModal());
      checked = true;
      picker->move(0, 0);
      picker->hide();
    });
    EXPECT_TRUE(reg.showModal("HelpDialog"));
    EXPECT_TRUE(checked);
  }
  main->menuItem("mnEditPass")->trigger();
  SCOPED_TRACE("Accesso");
  check(reg.existing("Accesso"));
}

TEST_F(MainTest, TheFrameOpensAsItWasLeftAndFirstFillsTheScreen) {
  Main *main = Main::instance();
  main->show();
  EXPECT_TRUE(main->isMaximized());  // first start: the screen's whole available area
  EXPECT_NE(main->size(), QSize(1200, 800));

  const struct {
    const char *label;
    bool maximised;
    QRect geometry;
    bool byEsci;
  } cases[] = {
      {"smaller, closed by its box", false, QRect(120, 90, 900, 600), false},
      {"maximised, left by Esci", true, QRect(), true},
      {"smaller again, left by Esci", false, QRect(40, 30, 700, 500), true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    main = Main::instance();
    main->show();
    if (c.maximised) {
      main->showMaximized();
    } else {
      main->showNormal();
      main->setGeometry(c.geometry);
    }
    QCoreApplication::processEvents();
    if (c.byEsci)
      main->menuItem("Esci")->trigger();
    else
      main->close();
    Startup::resetProgramEnded();
    Main::destroyInstance();
    ASSERT_TRUE(userSettings.values("Orvix srl", "Calvasto").contains("Finestra_Principale"));

    main = Main::instance();
    main->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(main->isMaximized(), c.maximised);
    if (!c.maximised) EXPECT_EQ(main->geometry(), c.geometry);
  }
}

TEST_F(MainTest, EsciRefusedWhileAStopwatchRuns) {
  Main *main = Main::instance();
  Main::Cronometro_Attivo = true;
  boxes.answer(Ui::Answer::Ok);
  main->menuItem("Esci")->trigger();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Cronometro \"Attivo\"");
  EXPECT_EQ(boxes.last().text,
            "L'applicazione non può essere chiusa perchè è stato rilevato un cronometro \"Attivo\","
            "cambiare lo stato del cronometro e riprovare");
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
  EXPECT_FALSE(Startup::programEnded());
  Main::Cronometro_Attivo = false;
  main->menuItem("Esci")->trigger();
  EXPECT_TRUE(Startup::programEnded());
}

// "Esci" ends the run as the close box does: a window holding a record being typed asks first,
// shown or not (minimised with its own ▁ in the frame, hidden by another window's code); "No" keeps
// the program going with the typing and the window as it was, "Sì" closes the window and ends the
// program.
TEST_F(MainTest, EsciAsksBeforeDroppingARecordBeingTyped) {
  registerRecord("Categorie");
  Main *main = Main::instance();
  main->show();
  auto *w = qobject_cast<RecordWindow *>(WindowRegistry::instance().show("Categorie"));
  ASSERT_TRUE(w);
  w->setWindowTitle("Categorie");
  auto *descrizione = new QLineEdit(w);  // a data control: its parent is the window
  descrizione->setObjectName("Descrizione");
  descrizione->show();
  DAL::SetFormEditMode(w, 1);
  DAL::MarkUnchanged(w);
  typeInto(descrizione, "Consulenze");
  db.scalar("SELECT 1");
  const QString domanda = "Le modifiche non salvate andranno perse. Chiudere comunque la finestra?";

  const struct {
    const char *how;
    std::function<void()> leave;
    std::function<bool()> asLeft;  // the window still as it was left
    std::function<void()> back;
  } ways[] = {
      {"shown", [] {}, [w] { return w->isVisible(); }, [] {}},
      {"minimised with its own ▁", [w] { w->subWindow()->showMinimized(); },
       [w] { return w->subWindow()->isMinimized() && !w->isVisible(); },
       [w] { w->subWindow()->showNormal(); }},
      {"hidden by another window's code", [w] { w->hide(); }, [w] { return w->isHidden(); },
       [] { WindowRegistry::instance().show("Categorie"); }},
  };
  for (const auto &way : ways) {
    SCOPED_TRACE(way.how);
    way.leave();
    QCoreApplication::processEvents();
    boxes.answer(Ui::Answer::No);
    main->menuItem("Esci")->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().buttons, Ui::Buttons::YesNo);
    expectBox(domanda, "Categorie", Ui::Icon::Question);
    EXPECT_FALSE(Startup::programEnded());
    EXPECT_TRUE(DAL::isOpen());
    EXPECT_EQ(WindowRegistry::instance().existing("Categorie"), w);
    EXPECT_EQ(w->unloads, 0);
    EXPECT_EQ(descrizione->text(), "Consulenze");
    EXPECT_TRUE(DAL::HasChanges(w));
    EXPECT_TRUE(way.asLeft());
    way.back();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(descrizione->text(), "Consulenze");
    EXPECT_TRUE(DAL::HasChanges(w));
  }

  boxes.answer(Ui::Answer::Yes);
  main->menuItem("Esci")->trigger();
  expectBox(domanda, "Categorie", Ui::Icon::Question);
  EXPECT_EQ(WindowRegistry::instance().existing("Categorie"), nullptr);
  EXPECT_TRUE(Startup::programEnded());
}

// A preloaded window whose load step brings itself forward (as the contacts book does) is loaded
// with the frame, not shown with it.
class SelfPlacingWindow : public Ui::Form {
 protected:
  void loadStep() override { ShowChildForm(this, false); }
};

TEST_F(MainTest, PreloadedWindowsStayHiddenWhenTheirLoadPlacesThem) {
  WindowRegistry::instance().registerWindow("Contatti", [] { return new SelfPlacingWindow; });
  Main *main = Main::instance();
  main->show();
  QWidget *contatti = WindowRegistry::instance().existing("Contatti");
  ASSERT_TRUE(contatti);
  EXPECT_TRUE(WindowRegistry::instance().isLoaded("Contatti"));
  EXPECT_FALSE(contatti->isVisible());
  EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty() ||
              main->mdiArea()->subWindowList().first()->isHidden());
  main->Toolbar1_ButtonClick("GestioneContatti");
  EXPECT_TRUE(contatti->isVisible());
}

TEST_F(MainTest, ClosingTheFrameClosesChildrenFirst) {
  registerRecord("Categorie");
  registerRecord("Cronometri");  // preloaded: loaded, never shown
  Main *main = Main::instance();
  main->show();
  auto *cat = qobject_cast<RecordWindow *>(WindowRegistry::instance().show("Categorie"));
  RecordWindow *cron = record("Cronometri");
  ASSERT_TRUE(cat && cron && cron->isLoaded());
  db.scalar("SELECT 1");
  cron->refuseClose = true;  // as the stopwatch window does while one runs
  EXPECT_FALSE(main->close());
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(DAL::isOpen());
  EXPECT_FALSE(Startup::programEnded());
  cron->refuseClose = false;
  EXPECT_TRUE(main->close());
  EXPECT_EQ(WindowRegistry::instance().existing("Cronometri"), nullptr);
  EXPECT_EQ(WindowRegistry::instance().existing("Categorie"), nullptr);
  EXPECT_FALSE(DAL::isOpen());
  EXPECT_TRUE(Startup::programEnded());
}

}  // namespace

namespace {

// The program's own start: the desktop is shown and painted first; the other preloaded windows
// are built and loaded after it, the reminders last, and a window opened meanwhile is not loaded
// twice.
TEST_F(MainTest, TheDesktopIsPaintedBeforeTheOtherPreloadedWindowsAreBuilt) {
  struct Restore {
    ~Restore() {
      Main::setPreloadAfterFirstPaint(false);
      Main::setAlertHandlers(nullptr, nullptr);
    }
  } restore;
  Main::setPreloadAfterFirstPaint(true);
  QStringList order;
  WindowRegistry &reg = WindowRegistry::instance();
  for (const char *name : {"VirtualDesktop", "Agenda", "Rapportini", "Cronometri"})
    reg.registerWindow(name, [&order, name] {
      order << QString::fromLatin1(name);
      return new RecordWindow;
    });
  int reminders = 0;
  Main::setAlertHandlers([&] { order << "reminders"; ++reminders; }, nullptr);

  Main *main = Main::instance();
  main->show();
  EXPECT_EQ(order, QStringList({"VirtualDesktop"}));
  ASSERT_TRUE(reg.existing("VirtualDesktop"));
  EXPECT_TRUE(reg.existing("VirtualDesktop")->isVisible());
  EXPECT_FALSE(reg.existing("Agenda"));
  EXPECT_TRUE(main->isPreloadPending());

  reg.show("Rapportini");  // the operator is quicker than the preload
  QElapsedTimer waited;
  waited.start();
  while (main->isPreloadPending() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_FALSE(main->isPreloadPending());
  EXPECT_EQ(order, QStringList({"VirtualDesktop", "Rapportini", "Agenda", "Cronometri", "reminders"}));
  for (const char *name : {"Agenda", "Rapportini", "Cronometri"}) {
    SCOPED_TRACE(name);
    RecordWindow *w = record(name);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->loads, 1);
  }
  EXPECT_FALSE(reg.existing("Agenda")->isVisible());
  main->finishPreload();
  EXPECT_EQ(reminders, 1);
}

// Work put off by a window runs on the turn after its first paint, or later without a paint, or
// at once when asked for; a window closed first drops it.
TEST_F(MainTest, WorkAfterTheFirstPaintRunsOnceAfterItWhateverComesFirst) {
  struct Conta : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  };
  const auto aspetta = [](const std::function<bool()> &fatto) {
    QElapsedTimer t;
    t.start();
    while (!fatto() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  const auto attendi = [](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };

  {  // shown: after the paint
    RecordWindow w;
    w.setChildWindow(false);
    w.resize(200, 120);
    Conta conta;
    w.installEventFilter(&conta);
    QStringList fatto;
    int paintsAlLavoro = -1;
    w.afterFirstPaint([&] {
      fatto << "primo";
      paintsAlLavoro = conta.paints;
      w.afterFirstPaint([&] { fatto << "aggiunto"; });
    });
    w.show();
    EXPECT_TRUE(fatto.isEmpty());
    aspetta([&] { return !w.isPending(); });
    EXPECT_EQ(fatto, QStringList({"primo", "aggiunto"}));
    EXPECT_GT(paintsAlLavoro, 0);
    attendi(250);  // the delayed run finds nothing left
    EXPECT_EQ(fatto.size(), 2);
    // Painted already: on the next turn.
    w.afterFirstPaint([&] { fatto << "dopo"; });
    EXPECT_EQ(fatto.size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(fatto.size(), 3);
  }
  {  // never painted: after the delay
    RecordWindow w;
    bool fatto = false;
    w.afterFirstPaint([&] { fatto = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(fatto);
    aspetta([&] { return fatto; });
    EXPECT_TRUE(fatto);
  }
  {  // asked for: at once, and only once
    RecordWindow w;
    int volte = 0;
    w.afterFirstPaint([&] { ++volte; });
    w.finishPending();
    EXPECT_EQ(volte, 1);
    attendi(250);
    EXPECT_EQ(volte, 1);
  }
  {  // closed before: dropped
    bool fatto = false;
    auto *w = new RecordWindow;
    w->setChildWindow(false);
    w->afterFirstPaint([&] { fatto = true; });
    w->show();
    delete w;
    attendi(250);
    EXPECT_FALSE(fatto);
  }
}

// A run that failed (code 2) and then closed the window that showed why ends with 2, not 0.
TEST(ProgramEnd, TheFirstEndOfARunKeepsItsCode) {
  QTimer::singleShot(0, [] {
    Startup::EndProgram(2);
    Startup::EndProgram(0);
  });
  EXPECT_EQ(Startup::exec(*static_cast<QApplication *>(QCoreApplication::instance())), 2);
  Startup::resetProgramEnded();
}

}  // namespace
