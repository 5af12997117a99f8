/*
 * Exercises the registry-style FunzRegistry helpers and the remote-assistance settings window
 * against a settings store set up at the top of each test, either a FakeSettingsStore or one built
 * by Ui::makeQSettingsStore and installed with setSettingsStore. The FunzRegistry tests check
 * which key paths open and that values are read and written as text only once the kOrg/kApp store
 * exists. The window tests fill the store first, because ConfigurazioneAssistenza shows stored
 * values as soon as it is built. They then find its children by object name, click its buttons and
 * compare what the store recorded through writes() and values().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>

#include "online/configurazioneassistenza.h"
#include "online/funzregistry.h"
#include "seam_fakes.h"

using namespace FunzRegistry;

namespace {

// kOrg and kApp key the store that the tests create and fill; the key path opened in the first
// test ends in these two names.
const QString kOrg = QStringLiteral("Orvix srl");
const QString kApp = QStringLiteral("Assistenza Remota");

template <class T>
T *child(QWidget &w, const QString &name) {
  // Records a non-fatal failure naming the child when it is absent, and returns the pointer as
  // found.
  T *c = w.findChild<T *>(name);
  EXPECT_NE(c, nullptr) << name.toStdString();
  return c;
}

QString text(QWidget &w, const QString &name) { return child<QLineEdit>(w, name)->text(); }
void click(QWidget &w, const QString &name) { child<QPushButton>(w, name)->click(); }
// isHidden is used rather than isVisible so the answer does not depend on the window having been
// shown; only the line edit of row i is checked here.
bool rowShown(QWidget &w, int i) { return !child<QLineEdit>(w, QStringLiteral("OP%1").arg(i))->isHidden(); }
// Keystrokes, as a user types them over the selected text.
void type(QLineEdit *box, const QString &text) {
  // Focusing and selecting all first makes the first key replace the whole text. The events reach
  // the line edit as user input, so textEdited is emitted, which setText does not do.
  box->setFocus();
  box->selectAll();
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
  }
}
// The width a line edit has for its text: its contents rectangle less its inner margin of 2 a side.
int shownWidth(QLineEdit *box) {
  // Builds the style option the way a line edit's own painting does, so SE_LineEditContents gives
  // the real text area. For example, a 200-pixel contents rect with zero text margins yields 196.
  QStyleOptionFrame opt;
  opt.initFrom(box);
  opt.rect = box->rect();
  opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
  const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
  return contents.marginsRemoved(box->textMargins()).width() - 2 * 2;
}
int checkedOption(QWidget &w) {
  // Returns the first checked index among Option1_0 to Option1_5, or -1 when none is checked; the
  // six buttons match the six operator rows.
  for (int i = 0; i < 6; ++i)
    if (child<QRadioButton>(w, QStringLiteral("Option1_%1").arg(i))->isChecked()) return i;
  return -1;
}

}  // namespace

// Leading and trailing spaces, a trailing backslash, a lower-case root and a doubled backslash are
// all accepted. Closing a handle a second time returns -1.
TEST(FunzRegistry, PathsOpenOnlyBelowAKnownRootAndAnExistingStore) {
  FakeSettingsStore store;
  store.create(kOrg, kApp);
  const qint32 h = OpenRegistryPath("  HKEY_CURRENT_USER\\Software\\Orvix srl\\Assistenza Remota\\ ");
  EXPECT_GT(h, 0);
  EXPECT_EQ(CloseRegistryKey(h), 0);
  EXPECT_EQ(CloseRegistryKey(h), -1);  // already closed
  EXPECT_GT(OpenRegistryPath("hkey_current_user\\\\Software"), 0);

  // The root followed by 32 more "\k" levels.
  const QString tooDeep = "HKEY_CURRENT_USER" + QString("\\k").repeated(32);
  for (const QString &p : {QString("HKEY_NOWHERE\\Software\\Orvix srl\\Assistenza Remota"), tooDeep,
                           QString("HKEY_LOCAL_MACHINE\\Software\\Orvix srl\\Assistenza Remota"),
                           QString("HKEY_CURRENT_USER\\Software\\Orvix srl\\Altro"),
                           QString("HKEY_CURRENT_USER\\Software\\Orvix srl\\Assistenza Remota\\Sotto"),
                           QString(""), QString("\\\\")})
    EXPECT_EQ(OpenRegistryPath(p), -1) << p.toStdString();
  // Opening or refusing paths must leave the store unwritten.
  EXPECT_EQ(store.writes().size(), 0);
}

TEST(FunzRegistry, ValuesAreReadAndWrittenAsTextOnlyWhereTheStoreExists) {
  FakeSettingsStore store;
  // Before the store exists, a read returns the error text and a write returns -1 without creating
  // the store.
  EXPECT_EQ(GetRegistryValue(kChiaveAssistenza, "Tel"), "Errore - Chiave non trovata");
  EXPECT_EQ(SetRegistryValue(kChiaveAssistenza, "Tel", "1"), -1);
  EXPECT_FALSE(store.exists(kOrg, kApp));  // never created

  store.create(kOrg, kApp);
  EXPECT_EQ(GetRegistryValue(kChiaveAssistenza, "Tel"), "Errore - Chiave non trovata");
  EXPECT_EQ(SetRegistryValue(kChiaveAssistenza, "Tel", "0521 1"), 0);
  // The value name is trimmed, so " Tel " finds the value written as "Tel".
  EXPECT_EQ(GetRegistryValue(kChiaveAssistenza, " Tel "), "0521 1");
  store.put(kOrg, kApp, "Lungo", QString(257, 'x'));  // longer than the readers' buffer
  EXPECT_EQ(GetRegistryValue(kChiaveAssistenza, "Lungo"), "Errore - Chiave non trovata");
  // Even with the store present, a path above the app key reads as not found.
  EXPECT_EQ(GetRegistryValue("HKEY_CURRENT_USER\\Software", "Tel"), "Errore - Chiave non trovata");
}

// With a real QSettings store in a temporary folder, writing fails while the .conf file is absent.
// Once the file is made by hand, reads and writes work.
TEST(FunzRegistry, QSettingsStoreNeverCreatesAStore) {
  QTemporaryDir dir;
  auto qsettings = Ui::makeQSettingsStore(dir.path());
  Ui::SettingsStore *previous = Ui::setSettingsStore(qsettings.get());
  EXPECT_EQ(SetRegistryValue(kChiaveAssistenza, "Tel", "1"), -1);
  EXPECT_FALSE(QFile::exists(dir.filePath("Orvix srl/Assistenza Remota.conf")));

  QDir(dir.path()).mkpath("Orvix srl");
  QFile conf(dir.filePath("Orvix srl/Assistenza Remota.conf"));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write("[General]\nFax=0521 2, interno 3\n");
  conf.close();
  EXPECT_EQ(SetRegistryValue(kChiaveAssistenza, "Tel", "0521 1"), 0);
  EXPECT_EQ(GetRegistryValue(kChiaveAssistenza, "Tel"), "0521 1");
  // QSettings reads an unquoted comma as a list separator and trims around the items, so the space
  // after the comma does not come back.
  EXPECT_EQ(GetRegistryValue(kChiaveAssistenza, "Fax"), "0521 2,interno 3");
  EXPECT_EQ(GetRegistryValue(kChiaveAssistenza, "OPE0"), "Errore - Chiave non trovata");
  // Puts back the previously installed store, so later tests do not use this one, whose folder is
  // removed with dir.
  Ui::setSettingsStore(previous);
}

// Names are trimmed. A stored empty string counts as present and its row is shown. OPEDefault 2
// checks the third radio button. 3661 seconds is 3600+60+1, shown as 01:01:01.
TEST(ConfigurazioneAssistenza, ShowsTheStoredSettings) {
  FakeSettingsStore store;
  store.put(kOrg, kApp, "IPCentroAss", "192.168.10.200");
  store.put(kOrg, kApp, "OPE0", "  Mario  ");
  store.put(kOrg, kApp, "OPE2", "Luigi");
  store.put(kOrg, kApp, "OPE3", "ERRORE di prova");  // treated as missing
  store.put(kOrg, kApp, "OPE4", "");
  store.put(kOrg, kApp, "OPEDefault", "2");
  store.put(kOrg, kApp, "TempoTotAss", "3661");
  ConfigurazioneAssistenza w;
  EXPECT_EQ(w.objectName(), "Configurazione");
  EXPECT_EQ(w.windowTitle(), "Configurazione Assistenza Remota");
  EXPECT_EQ(text(w, "IP_Centro_Ass"), "192.168.10.200");
  EXPECT_EQ(text(w, "OP0"), "Mario");
  EXPECT_EQ(text(w, "OP2"), "Luigi");
  // Rows 0, 2 and 4 have stored values (OPE4 an empty one); OPE1 and OPE5 are absent, and OPE3 is
  // treated as missing.
  const bool shown[] = {true, false, true, false, true, false};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rowShown(w, i), shown[i]) << i;
    EXPECT_EQ(!child<QLabel>(w, QStringLiteral("LabelOP%1").arg(i))->isHidden(), shown[i]) << i;
    EXPECT_EQ(!child<QRadioButton>(w, QStringLiteral("Option1_%1").arg(i))->isHidden(), shown[i]) << i;
  }
  EXPECT_EQ(text(w, "OP3"), "");
  EXPECT_EQ(checkedOption(w), 2);
  EXPECT_EQ(text(w, "TextTempoAss"), "01:01:01");
  EXPECT_TRUE(child<QPushButton>(w, "Cmd_salva")->isDefault());
}

TEST(ConfigurazioneAssistenza, TotalTimeIsShownAsATimeOfDay) {
  struct Case {
    const char *stored, *shown;
  } cases[] = {{"3661", "01:01:01"},     {"90000", "01:00:00"}, {"0", "00:00:00"},
               {"01:01:01", "01:01:01"}, {"abc", "00:00:00"},   {"-5", "00:00:00"}};
  for (const auto &c : cases) {
    // A fresh store and window for each case, since the window shows the stored value when it is
    // built.
    FakeSettingsStore store;
    store.put(kOrg, kApp, "TempoTotAss", c.stored);
    ConfigurazioneAssistenza w;
    EXPECT_EQ(text(w, "TextTempoAss"), c.shown) << c.stored;
  }
}

// With no store, the address and the first operator box show the error text, rows 1 to 5 stay
// hidden, option 0 is checked, and edits followed by a save neither write nor create the store.
TEST(ConfigurazioneAssistenza, WithoutTheKeyShowsTheErrorAndSavesNothing) {
  FakeSettingsStore store;
  ConfigurazioneAssistenza w;
  EXPECT_EQ(text(w, "IP_Centro_Ass"), "Errore - Chiave non trovata");
  EXPECT_EQ(text(w, "OP0"), "Errore - Chiave non trovata");
  for (int i = 1; i < 6; ++i) EXPECT_FALSE(rowShown(w, i));
  EXPECT_EQ(checkedOption(w), 0);
  EXPECT_EQ(text(w, "TextTempoAss"), "00:00:00");
  // The address box shows the whole error text, not a part of it.
  w.show();
  QLineEdit *ip = child<QLineEdit>(w, "IP_Centro_Ass");
  EXPECT_GE(shownWidth(ip), ip->fontMetrics().horizontalAdvance(ip->text()));
  w.hide();
  child<QLineEdit>(w, "OP0")->setText("Mario");
  click(w, "CmdResetTime");
  click(w, "Cmd_salva");
  EXPECT_TRUE(store.writes().isEmpty());
  EXPECT_FALSE(store.exists(kOrg, kApp));
}

// Saving writes back only the values that were read, with the total kept in seconds (90000, not
// the displayed 01:00:00), and hides the window.
TEST(ConfigurazioneAssistenza, SavesWhatWasReadOrChangedAndTheTotalInSeconds) {
  FakeSettingsStore store;
  store.put(kOrg, kApp, "IPCentroAss", "10.0.0.1");
  store.put(kOrg, kApp, "OPE1", "Anna");
  store.put(kOrg, kApp, "OPEDefault", "1");
  store.put(kOrg, kApp, "TempoTotAss", "90000");
  {
    // Each window lives in its own block, so it is destroyed before the next one reads the store.
    ConfigurazioneAssistenza w;
    w.show();
    QLineEdit *op0 = child<QLineEdit>(w, "OP0");
    EXPECT_EQ(op0->text(), "Errore - Chiave non trovata");
    click(w, "Cmd_salva");
    // Nothing unreadable was written back: OPE0 and OPE2..5 stay absent; the total stays whole.
    EXPECT_EQ(store.writes(),
              QStringList({"IPCentroAss=10.0.0.1", "OPE1=Anna", "TempoTotAss=90000", "OPEDefault=1"}));
    EXPECT_FALSE(w.isVisible());
  }
  {
    ConfigurazioneAssistenza w;  // a later load reads back what was saved
    EXPECT_EQ(text(w, "TextTempoAss"), "01:00:00");
    QLineEdit *op0 = child<QLineEdit>(w, "OP0");
    type(op0, "Mario");
    child<QRadioButton>(w, "Option1_0")->click();
    click(w, "CmdResetTime");
    // After a reset the box holds "0", not a time. It is saved as 0 and the next window shows it
    // as 00:00:00.
    EXPECT_EQ(text(w, "TextTempoAss"), "0");
    click(w, "Cmd_salva");
  }
  const auto values = store.values(kOrg, kApp);
  EXPECT_EQ(values.value("OPE0"), "Mario");
  EXPECT_EQ(values.value("OPEDefault"), "0");
  EXPECT_EQ(values.value("TempoTotAss"), "0");
  // OPE2 was never read, so the second save leaves it absent as well.
  EXPECT_FALSE(values.contains("OPE2"));
  ConfigurazioneAssistenza again;
  EXPECT_EQ(text(again, "TextTempoAss"), "00:00:00");
}

// Cancel hides the window and writes nothing, even after an edit and a time reset.
TEST(ConfigurazioneAssistenza, CancelWritesNothing) {
  FakeSettingsStore store;
  store.put(kOrg, kApp, "OPE0", "Mario");
  ConfigurazioneAssistenza w;
  w.show();
  child<QLineEdit>(w, "OP0")->setText("Luigi");
  click(w, "CmdResetTime");
  click(w, "Cmd_annulla");
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(store.writes().isEmpty());
}
