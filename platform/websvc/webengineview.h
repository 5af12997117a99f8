#pragma once

#include "ui/seams.h"

// The embedded web view of the program, on Qt WebEngine. install() puts a web-view factory in
// place that loads the engine module (next to the executable) on the first view; when the
// module is missing or fails to load, the factory makes no view and the framework's plain view
// is used instead.
namespace WebSvc {

class Engine;

class WebEngineWebView : public Ui::WebView {
  Q_OBJECT
 public:
  WebEngineWebView(Engine &engine, QWidget *parent = nullptr);
  void navigate(const QUrl &url) override;
  QUrl url() const override;
  void setHtml(const QString &html) override;
  QString title() const override;

 private:
  Engine &engine_;
  QWidget *view_;
};

// Installs the web-view factory used by every window.
void install();

}  // namespace WebSvc
