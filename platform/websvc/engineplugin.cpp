// The web-engine module: Qt WebEngine views behind WebSvc::Engine.
#include <unistd.h>

#include <QObject>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineView>

#include "engine.h"

namespace {

// Run as root, Chromium cannot use its sandbox: it is switched off there and only there. Read
// when the first view starts the engine.
void allowRootWithoutSandbox() {
  if (::getuid() != 0) return;
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (flags.contains("--no-sandbox")) return;
  if (!flags.isEmpty()) flags += ' ';
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--no-sandbox");
}

class WebEnginePlugin : public QObject, public WebSvc::Engine {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID CALVASTO_WEBSVC_ENGINE_IID)
  Q_INTERFACES(WebSvc::Engine)

 public:
  QWidget *createView(QWidget *parent) override {
    if (!started_) {
      allowRootWithoutSandbox();
      // What the engine asks for when it is linked into a program from the start.
      QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
      started_ = true;
    }
    return new QWebEngineView(parent);
  }
  void navigate(QWidget *view, const QUrl &url) override { static_cast<QWebEngineView *>(view)->setUrl(url); }
  QUrl url(const QWidget *view) const override { return static_cast<const QWebEngineView *>(view)->url(); }
  void setHtml(QWidget *view, const QString &html) override {
    static_cast<QWebEngineView *>(view)->setHtml(html);
  }
  QString title(const QWidget *view) const override {
    return static_cast<const QWebEngineView *>(view)->title();
  }
  void onLoadFinished(QWidget *view, QObject *context, std::function<void(bool)> done) override {
    QObject::connect(static_cast<QWebEngineView *>(view), &QWebEngineView::loadFinished, context,
                     std::move(done));
  }

 private:
  bool started_ = false;
};

}  // namespace

#include "engineplugin.moc"
