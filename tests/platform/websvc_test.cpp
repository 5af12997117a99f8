#include <gtest/gtest.h>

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
  view->navigate(address);
  EXPECT_EQ(view->url(), address);
  // A second view asks the missing module no more and falls back again.
  EXPECT_NE(Ui::createWebView(&window), nullptr);
  Ui::setWebViewFactory(nullptr);
}

}  // namespace
