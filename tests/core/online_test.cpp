/*
 * Checks three online-services windows: the Orvix version dialog, the Plumedo web window and the
 * about form. The Plumedo tests install FakeWebViews so that the window's Browser is a
 * RecordingWebView. Its recorded url, history and html show where each load went. PlumedoAddress
 * sets the configured base for a single load and restores it afterwards. The about-form test seeds
 * a FakeSettingsStore under kOrg and kApp, and each case fills the store before it builds the
 * form.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>

#include "online/frmabout.h"
#include "online/orvix.h"
#include "online/plumedo.h"
#include "seam_fakes.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"

namespace {

const QString kOrg = QStringLiteral("Orvix srl");
const QString kApp = QStringLiteral("Assistenza Remota");

// Sets PlumedoAddress for a test and puts the previous value back.
struct PlumedoAddress {
  // Exists and Item are read before setItem. This lets the destructor tell a key that was absent,
  // which it removes again, from one that held a value, which it puts back.
  explicit PlumedoAddress(const QString &value)
      : had(Configurazione().Exists(key)), old(Configurazione().Item(key)) {
    Configurazione().setItem(key, value);
  }
  ~PlumedoAddress() {
    if (had)
      Configurazione().setItem(key, old);
    else
      Configurazione().Remove(key);
  }
  // Must stay declared before had and old, because members initialize in declaration order and the
  // constructor's initializer list reads key.
  const QString key = QStringLiteral("PlumedoAddress");
  bool had;
  QVariant old;
};

// Returns the RecordingWebView behind Browser(), or nullptr after a failed EXPECT, so callers
// follow it with ASSERT_NE. It also checks that Browser() is the child named "Browser".
RecordingWebView *browserOf(const Plumedo &w) {
  auto *view = dynamic_cast<RecordingWebView *>(w.Browser());
  EXPECT_NE(view, nullptr);
  EXPECT_EQ(w.findChild<Ui::WebView *>("Browser"), w.Browser());
  return view;
}

}  // namespace

TEST(Orvix, ShowsVersionAndRevision) {
  orvix w;
  EXPECT_EQ(w.objectName(), "orvix");
  EXPECT_EQ(w.windowTitle(), "Orvix");
  ASSERT_NE(w.findChild<QLabel *>("LblVersione"), nullptr);
  EXPECT_EQ(w.findChild<QLabel *>("LblVersione")->text(), "Orvix Studio Versione V 1.6");
  EXPECT_EQ(w.findChild<QLabel *>("LblRevisione")->text(), "Revisione 1");
}

TEST(Plumedo, ListingPageIsBuiltOnTheConfiguredBaseWhateverPageIsPassed) {
  FakeWebViews views;
  Plumedo w;
  EXPECT_EQ(w.windowTitle(), "Servizi on line");
  RecordingWebView *browser = browserOf(w);
  ASSERT_NE(browser, nullptr);

  struct Case {
    QString base, page, expected;
  } cases[] = {
      {"https://servizi.example.it", "Documenti_Tipo.Asp",
       "https://servizi.example.it/ecommerce2/lista/lista.php?id_aff=111"},
      {"https://servizi.example.it/", "altra.asp",
       "https://servizi.example.it/ecommerce2/lista/lista.php?id_aff=111"},
      {" http://portale.example.it/studio/?x=1#a ", "",
       "http://portale.example.it/studio/ecommerce2/lista/lista.php?id_aff=111"},
      {"servizi.example.it", "Documenti_Tipo.Asp",
       "http://servizi.example.it/ecommerce2/lista/lista.php?id_aff=111"},
  };
  for (const auto &c : cases) {
    // Scoped inside the loop, so each case restores the setting before the next case sets it.
    PlumedoAddress address(c.base);
    w.LoadPage(c.page, false);
    EXPECT_EQ(browser->url().toString(), c.expected) << c.base.toStdString();
  }
  PlumedoAddress address("https://servizi.example.it");
  // With true the load also shows the window; the earlier loads passed false and left it hidden.
  w.LoadPage("Documenti_Tipo.Asp", true);
  EXPECT_EQ(browser->url().path(), "/ecommerce2/lista/lista.php");
  EXPECT_EQ(browser->url().query(), "id_aff=111");
  EXPECT_TRUE(w.isVisible());
  // All five loads went through the single view counted by FakeWebViews.
  EXPECT_EQ(views.count(), 1);
}

TEST(Plumedo, WithoutAUsableAddressItSaysSoInsteadOfNavigating) {
  FakeWebViews views;
  Plumedo w;
  RecordingWebView *browser = browserOf(w);
  ASSERT_NE(browser, nullptr);
  // Empty, blank, javascript: and file: bases all count as unusable. Nothing is added to history,
  // and a message page mentioning the online services is shown instead.
  for (const char *base : {"", "   ", "javascript:alert(1)", "file:///etc/passwd"}) {
    PlumedoAddress address(QString::fromLatin1(base));
    w.LoadPage("Documenti_Tipo.Asp", false);
    EXPECT_TRUE(browser->history().isEmpty()) << base;
    EXPECT_TRUE(browser->html().contains("servizi on line")) << base;
  }
  {
    PlumedoAddress address("");
    w.LoadPage("x", false);
    // An empty base gets the specific "not configured" wording.
    EXPECT_TRUE(browser->html().contains("non è configurato"));
  }
}

TEST(Plumedo, AssistanceGoesToTheAddressGiven) {
  FakeWebViews views;
  Plumedo w;
  RecordingWebView *browser = browserOf(w);
  ASSERT_NE(browser, nullptr);
  // The address is navigated to as given, with no configured base involved; false leaves the
  // window hidden.
  w.assistenza_on_line("https://www.example.it/accesso_studio.Asp", false);
  EXPECT_EQ(browser->url(), QUrl("https://www.example.it/accesso_studio.Asp"));
  EXPECT_FALSE(w.isVisible());
  w.assistenza_on_line("https://www.example.it/accesso_studio.Asp", true);
  EXPECT_TRUE(w.isVisible());
}

TEST(FrmAbout, SupportNumbersShowOnlyTheValuesThatCanBeRead) {
  struct Case {
    const char *tel, *fax;  // nullptr: not stored
    const char *expected;
  } cases[] = {
      {"0521 123456", "0521 654321", "Tel: 0521 123456 - Fax: 0521 654321"},
      {nullptr, "0521 654321", " - Fax: 0521 654321"},
      {"0521 123456", nullptr, "Tel: 0521 123456"},
      {nullptr, nullptr, ""},
      {"", "", "Tel:  - Fax: "},  // stored empty: nothing to drop
  };
  // Label4 joins "Tel: " plus its value and " - Fax: " plus its value, dropping each part whose
  // key is absent. A key stored empty keeps its prefix.
  for (const auto &c : cases) {
    FakeSettingsStore store;
    store.create(kOrg, kApp);
    if (c.tel) store.put(kOrg, kApp, "Tel", c.tel);
    if (c.fax) store.put(kOrg, kApp, "Fax", c.fax);
    frmAbout w;
    EXPECT_EQ(w.findChild<QLabel *>("Label4")->text(), c.expected);
  }
  // A store on which create was never called for kOrg and kApp also leaves Label4 empty.
  FakeSettingsStore noKey;
  frmAbout w;
  EXPECT_EQ(w.findChild<QLabel *>("Label4")->text(), "");
  EXPECT_EQ(w.windowTitle(), "Informazioni su " + Ui::applicationTitle());
  EXPECT_EQ(w.findChild<QLabel *>("lblTitle")->text(), Ui::applicationTitle());
  EXPECT_EQ(w.findChild<QLabel *>("lblDisclaimer")->text(), "Avviso:");
  EXPECT_EQ(w.findChild<QPushButton *>("cmdOK")->text(), "Chiudi");
}
