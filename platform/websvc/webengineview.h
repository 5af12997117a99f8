#pragma once

#include "ui/seams.h"

class QWebEngineView;

// The embedded web view of the program, on Qt WebEngine.
namespace WebSvc {

class WebEngineWebView : public Ui::WebView {
  Q_OBJECT
 public:
  explicit WebEngineWebView(QWidget *parent = nullptr);
  void navigate(const QUrl &url) override;
  QUrl url() const override;
  void setHtml(const QString &html) override;

 private:
  QWebEngineView *view_;
};

// Before QApplication: what Chromium needs in this process (run as root it cannot use its
// sandbox, so the sandbox is switched off there and only there).
void prepareProcess();
// Installs the web-view factory used by every window.
void install();

}  // namespace WebSvc
