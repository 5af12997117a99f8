#include "webengineview.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace WebSvc {
namespace {

void allowRootWithoutSandbox() {
  if (::getuid() != 0) return;
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (flags.contains("--no-sandbox")) return;
  if (!flags.isEmpty()) flags += ' ';
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--no-sandbox");
}

}  // namespace

WebEngineWebView::WebEngineWebView(QWidget *parent) : Ui::WebView(parent) {
  allowRootWithoutSandbox();  // read when the first view starts the engine
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new QWebEngineView(this);
  layout->addWidget(view_);
}

void WebEngineWebView::navigate(const QUrl &url) { view_->setUrl(url); }

QUrl WebEngineWebView::url() const { return view_->url(); }

void WebEngineWebView::setHtml(const QString &html) { view_->setHtml(html); }

void prepareProcess() {
  allowRootWithoutSandbox();
  if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void install() {
  Ui::setWebViewFactory([](QWidget *parent) -> Ui::WebView * { return new WebEngineWebView(parent); });
}

}  // namespace WebSvc
