#include "webengineview.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QVBoxLayout>

#include "ui/programfiles.h"
#include "websvc/engine.h"

#if QT_CONFIG(opengl)
// QtGui's setter of the context every later context shares with: not in the public headers
// (qopenglcontext_p.h), exported under the stable Qt_6 symbol version, and the one Qt itself
// calls when it makes that context at start.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
#endif

namespace WebSvc {
namespace {

// Qt WebEngine shares its OpenGL textures with the views through the application's global
// share context, which Qt makes while the application object is built when
// Qt::AA_ShareOpenGLContexts is set. Made there, it loads the OpenGL driver at every start
// (the larger part of the start-up time); made here, only runs that show a web page pay. No
// OpenGL context exists before the first web view, so every later one shares with it as before.
void prepareSharedGraphics() {
#if QT_CONFIG(opengl)
  {
    // Qt warns that the attribute belongs before the application object: here it is set on
    // purpose, before any context exists, and that one note is not shown.
    static QtMessageHandler previous = nullptr;
    previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &where, const QString &text) {
          if (!text.contains(QLatin1String("AA_ShareOpenGLContexts"))) previous(type, where, text);
        });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
  }
  if (QOpenGLContext::globalShareContext()) return;
  auto *context = new QOpenGLContext(qApp);
  if (!context->create()) {
    delete context;  // the engine then draws without OpenGL
    return;
  }
  qt_gl_set_global_share_context(context);
  QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
#endif
}

// The module, loaded on the first call; nullptr, said once, when it cannot be.
Engine *engine() {
  return Ui::loadModule<Engine>(QStringLiteral(CALVASTO_WEBENGINE_MODULE), "vista web", prepareSharedGraphics);
}

}  // namespace

WebEngineWebView::WebEngineWebView(Engine &engine, QWidget *parent) : Ui::WebView(parent), engine_(engine) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = engine_.createView(this);
  layout->addWidget(view_);
  engine_.onLoadFinished(view_, this, [this](bool ok) { emit loadFinished(ok); });
}

void WebEngineWebView::navigate(const QUrl &url) { engine_.navigate(view_, url); }

QUrl WebEngineWebView::url() const { return engine_.url(view_); }

void WebEngineWebView::setHtml(const QString &html) { engine_.setHtml(view_, html); }

QString WebEngineWebView::title() const { return engine_.title(view_); }

void install() {
  Ui::setWebViewFactory([](QWidget *parent) -> Ui::WebView * {
    Engine *e = engine();
    return e ? new WebEngineWebView(*e, parent) : nullptr;
  });
}

}  // namespace WebSvc
