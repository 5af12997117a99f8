#pragma once

#include <QtPlugin>
#include <functional>

class QString;
class QUrl;
class QWidget;

// What the web-engine module gives the program: views and the things the program asks of them. The module
// alone links Qt WebEngine; the program loads it when the first web view is made (see webengineview.h), so a
// run that never shows a web page never loads the engine.
namespace WebSvc {

class Engine {
 public:
  virtual ~Engine() = default;
  virtual QWidget *createView(QWidget *parent) = 0;
  // `view` is always one createView made.
  virtual void navigate(QWidget *view, const QUrl &url) = 0;
  virtual QUrl url(const QWidget *view) const = 0;
  virtual void setHtml(QWidget *view, const QString &html) = 0;
  virtual QString title(const QWidget *view) const = 0;
  // Calls `done` with the outcome of each load of the view that ends, while `context` lives.
  virtual void onLoadFinished(QWidget *view, QObject *context, std::function<void(bool)> done) = 0;
};

}  // namespace WebSvc

#define CALVASTO_WEBSVC_ENGINE_IID "it.orvix.calvasto.WebEngine/2"
Q_DECLARE_INTERFACE(WebSvc::Engine, CALVASTO_WEBSVC_ENGINE_IID)
