#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSet>
#include <QStyle>
#include <QTemporaryDir>
#include <algorithm>
#include <future>

#include "faultydisk.h"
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
          WindowSteps::open(call(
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

TEST_F(ToolbarTest, BringingAWindowForwardLeavesTheFocusOnTheControlThatHasIt) {
  RecordWindow *w = clienti();
  ASSERT_TRUE(w);
  auto *lista = new QLineEdit(w);
  lista->show();
  main->activateWindow();
  lista->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), lista);
  // A click on a control of a window not in front: the window comes forward, the control keeps
  // the focus, so the window's handlers can tell which control it was.
  ShowChildForm(w, true);
  EXPECT_EQ(QApplication::focusWidget(), lista);
  // Gone back without the focus, the window gives it to the control that had it last; when that
  // control is no longer shown, the window takes it itself.
  lista->clearFocus();
  ShowChildForm(w, true);
  EXPECT_EQ(QApplication::focusWidget(), lista);
  lista->clearFocus();
  lista->hide();
  ShowChildForm(w, true);
  EXPECT_TRUE(w->hasFocus());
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

// A failure that an operation lets escape reaches the operator as the query box; the window stays
// in edit mode with nothing written.
TEST_F(ToolbarTest, DatabaseFailureEscapingAnOperationIsShown) {
  RecordWindow *w = clienti();
  main->Toolbar1_ButtonClick("Nuovo");
  w->writeOnSave = true;
  DAL::ChiudiConnessione();
  FaultyDisk disk;
  DAL::connection();
  disk.setFull(true);
  boxes.answer(Ui::Answer::Ok);
  main->Toolbar1_ButtonClick("Salva");
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : Spazio su disco esaurito"))
      << boxes.last().text.toStdString();
  EXPECT_TRUE(bar->isOn("Salva"));  // still editing
  EXPECT_TRUE(bar->isOn("Annulla"));
  disk.setFull(false);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE='salvata'").toInt(), 0);
}

TEST_F(ToolbarTest, RecordButtonsHaveTheDesktopsKeysNamedInTheirTips) {
  const struct {
    const char *button;
    QKeySequence key;
    const char *tip;
  } cases[] = {
      {"Nuovo", QKeySequence(QKeySequence::New), "Nuovo (Ctrl+N)"},
      {"Salva", QKeySequence(QKeySequence::Save), "Salva (Ctrl+S)"},
      {"Annulla", QKeySequence(Qt::Key_Escape), "Annulla (Esc)"},
      {"Cerca", QKeySequence(QKeySequence::Find), "Cerca (Ctrl+F)"},
      {"Modifica", QKeySequence(), "Modifica"},
      {"Allega", QKeySequence(), "Allega Documento"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.button);
    QAction *a = bar->button(c.button);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->shortcut(), c.key);
    EXPECT_EQ(a->toolTip(), c.tip);
  }
  // A key acts only as its button does: Esc leaves a window that is not being edited alone.
  RecordWindow *w = clienti();
  ASSERT_TRUE(w);
  EXPECT_FALSE(bar->button("Annulla")->isEnabled());
  main->Toolbar1_ButtonClick("Nuovo");
  EXPECT_TRUE(bar->button("Annulla")->isEnabled());
  bar->button("Annulla")->trigger();
  EXPECT_EQ(w->cancels, 1);
}

// A window closed in edit mode leaves the toolbar to the window now in front, or with no record
// button on when no window is left.
TEST_F(ToolbarTest, AfterAWindowClosesTheToolbarFollowsTheWindowInFront) {
  WindowRegistry &reg = WindowRegistry::instance();
  reg.registerWindow("Divisioni", [] { return new RecordWindow; });
  reg.registerWindow("Categorie", [] { return new RecordWindow; });
  auto *divisioni = qobject_cast<RecordWindow *>(reg.show("Divisioni"));
  auto *categorie = qobject_cast<RecordWindow *>(reg.show("Categorie"));
  ASSERT_TRUE(divisioni && categorie);
  const int before = divisioni->activations;
  for (const bool byClose : {true, false}) {
    SCOPED_TRACE(byClose ? "closed" : "hidden");
    auto *w = qobject_cast<RecordWindow *>(reg.show("Categorie"));
    ASSERT_TRUE(w);
    main->Toolbar1_ButtonClick("Nuovo");
    SetToolbarButtons(true, true, false, false, true);  // edit mode, as the binders leave it
    ASSERT_EQ(states(), "001100");
    if (byClose)
      EXPECT_TRUE(w->subWindow()->close());
    else
      w->hide();
    QApplication::processEvents();
    EXPECT_EQ(reg.activeChild(), divisioni);
    EXPECT_GT(divisioni->activations, before);
    EXPECT_EQ(states(), "100000");  // Divisioni's browse state
  }
  main->Toolbar1_ButtonClick("Nuovo");
  ASSERT_EQ(states(), "101100");
  EXPECT_TRUE(divisioni->subWindow()->close());
  QApplication::processEvents();
  EXPECT_EQ(reg.activeChild(), nullptr);
  EXPECT_EQ(states(), "000000");
  main->Toolbar1_ButtonClick("Salva");  // nothing to act on
  EXPECT_EQ(states(), "000000");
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

// How a picture looks: its mean opacity and the mean colour saturation of its visible pixels.
struct Look {
  double opacity = 0, saturation = 0;
};
Look lookOf(const QPixmap &pm) {
  const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  Look look;
  double visible = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      look.opacity += c.alphaF();
      look.saturation += c.alphaF() * c.hsvSaturationF();
      visible += c.alphaF();
    }
  if (visible > 0) look.saturation /= visible;
  look.opacity /= std::max(1, img.width() * img.height());
  return look;
}

// A switched-off button shows a faint grey ghost of the picture it has when on.
void expectPlainlyOff(const QIcon &icon) {
  const QPixmap on = icon.pixmap(QSize(24, 24), QIcon::Normal);
  const QPixmap off = icon.pixmap(QSize(24, 24), QIcon::Disabled);
  ASSERT_FALSE(on.isNull());
  ASSERT_FALSE(off.isNull());
  const Look lookOn = lookOf(on), lookOff = lookOf(off);
  EXPECT_GT(lookOn.opacity, 0.1);
  EXPECT_LE(lookOff.opacity, lookOn.opacity * 0.5);
  EXPECT_LT(lookOff.saturation, 0.01);
}

const char *const kWindowButtons[] = {
    "Desktop",    "Agenda",           "attività",          "Scadenze",   "Riunioni",
    "Rapportini", "Telefonate",       "ricevuti",          "InviaPosta", "Pratiche",
    "Documenti",  "GestioneContatti", "ConsegnaDocumenti", "Cronometri", "RapportiniSettimana"};

// The freedesktop icon theme the program is installed with gives the window buttons their
// pictures, one each.
TEST_F(ToolbarTest, WindowButtonsShowPicturesOfTheIconTheme) {
  QSet<QString> names;
  for (const char *k : kWindowButtons) {
    const QString key = QString::fromUtf8(k);
    SCOPED_TRACE(k);
    const QString name = bar->iconName(key);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(QIcon::hasThemeIcon(name));
    EXPECT_FALSE(names.contains(name));
    names.insert(name);
    EXPECT_EQ(bar->button(key)->icon().pixmap(QSize(24, 24)).toImage(),
              QIcon::fromTheme(name).pixmap(QSize(24, 24)).toImage());
  }
  for (const QString &key : bar->keys()) {
    SCOPED_TRACE(key.toStdString());
    expectPlainlyOff(bar->button(key)->icon());
  }
}

TEST_F(ToolbarTest, WithoutTheIconThemeTheButtonsAreDrawn) {
  QTemporaryDir empty;
  const QStringList paths = QIcon::themeSearchPaths();
  QIcon::setThemeSearchPaths({empty.path()});
  struct PathsBack {
    QStringList paths;
    ~PathsBack() { QIcon::setThemeSearchPaths(paths); }
  } back{paths};
  const Ui::Toolbar drawn;
  for (const QString &key : drawn.keys()) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_TRUE(drawn.iconName(key).isEmpty());
    expectPlainlyOff(drawn.button(key)->icon());
  }
}

TEST_F(ToolbarTest, WindowsCarryTheProgramsIconNotTheToolkits) {
  QApplication::setWindowIcon(QIcon());  // whatever an earlier start-up left
  RecordWindow *w = clienti();
  ASSERT_TRUE(w && w->subWindow());
  const QImage own = Ui::programIcon().pixmap(QSize(32, 32)).toImage();
  ASSERT_FALSE(own.isNull());
  EXPECT_NE(own, main->style()->standardIcon(QStyle::SP_TitleBarMenuButton).pixmap(QSize(32, 32)).toImage());
  EXPECT_EQ(main->windowIcon().pixmap(QSize(32, 32)).toImage(), own);
  EXPECT_EQ(w->subWindow()->windowIcon().pixmap(QSize(32, 32)).toImage(), own);
}

// The start-up draws the icon on a second thread: what it gives must be the main thread's
// drawing, at every size the icon carries.
TEST(ProgramIcon, DrawnAheadOnAnotherThreadIsTheSameDrawing) {
  Ui::drawProgramIconAhead();
  const QIcon icon = Ui::programIcon();
  EXPECT_EQ(icon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
  for (int size : {16, 32, 48, 64}) {
    SCOPED_TRACE(size);
    const QImage here = Ui::programIconPixmap(size).toImage();
    ASSERT_EQ(here.size(), QSize(size, size));
    EXPECT_NE(here.pixelColor(size / 2, size / 2), QColor(Qt::transparent));  // drawn, not empty
    EXPECT_EQ(here.pixelColor(0, 0).alpha(), 0);                              // the corners stay clear
    EXPECT_EQ(std::async(std::launch::async, [size] { return Ui::programIconImage(size); }).get(), here);
    if (size <= 48) {
      EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage(), here);
    }
  }
}

}  // namespace
