#pragma once

#include <QtPlugin>

class QString;
class QUrl;
class QWidget;

// What the web-engine module gives the program: views and the three things the program asks of
// them. The module alone links Qt WebEngine; the program loads it when the first web view is
// made (see webengineview.h), so a run that never shows a web page never loads the engine.
namespace WebSvc {

class Engine {
 public:
  virtual ~Engine() = default;
  virtual QWidget *createView(QWidget *parent) = 0;
  // `view` is always one createView made.
  virtual void navigate(QWidget *view, const QUrl &url) = 0;
  virtual QUrl url(const QWidget *view) const = 0;
  virtual void setHtml(QWidget *view, const QString &html) = 0;
};

}  // namespace WebSvc

#define CALVASTO_WEBSVC_ENGINE_IID "it.orvix.calvasto.WebEngine/1"
Q_DECLARE_INTERFACE(WebSvc::Engine, CALVASTO_WEBSVC_ENGINE_IID)
