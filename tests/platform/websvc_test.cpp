#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>
#include <QUrl>
#include <QWidget>

#include "ui/seams.h"
#include "websvc/webengineview.h"

namespace {

// The engine module sits next to the program, not next to the tests: here it is missing, and
// every window must still get a working view.
TEST(WebView, WithoutTheEngineModuleWindowsGetThePlainView) {
  WebSvc::install();
  QWidget window;
  Ui::WebView *view = Ui::createWebView(&window);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parent(), &window);
  EXPECT_EQ(qobject_cast<WebSvc::WebEngineWebView *>(view), nullptr);
  const QUrl address(QStringLiteral("https://servizi.example/lista.php?id=1"));
  QList<bool> loads;
  QObject::connect(view, &Ui::WebView::loadFinished, [&loads](bool ok) { loads << ok; });
  view->navigate(address);
  EXPECT_EQ(view->url(), address);
  // It loads no document: the load ends as failed, after the caller's step, without a title.
  EXPECT_TRUE(loads.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(loads, QList<bool>{false});
  EXPECT_TRUE(view->title().isEmpty());
  // A second view asks the missing module no more and falls back again.
  EXPECT_NE(Ui::createWebView(&window), nullptr);
  Ui::setWebViewFactory(nullptr);
}

}  // namespace
