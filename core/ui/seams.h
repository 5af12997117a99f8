#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

// What the program asks of the desktop outside message boxes: file and folder dialogs, opening a
// document or address with its associated program, the per-user settings store and the embedded
// web view. Each has a production implementation and a setter, so tests install stand-ins.
namespace Ui {

// ---- File and folder dialogs --------------------------------------------------------------------
// Every call returns the chosen path, or the empty text when the user cancelled. The save dialog
// does not ask about a file that exists: the caller does.
class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                  const QString &filter) = 0;
  virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                  const QString &filter) = 0;
  virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) = 0;
};

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir = {},
                        const QString &filter = {});
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir = {},
                        const QString &filter = {});
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir = {});

// Installs a service (nullptr: QFileDialog); returns the previous one.
FileDialogService *setFileDialogService(FileDialogService *service);

// ---- Opening with the desktop -------------------------------------------------------------------
class DesktopService {
 public:
  virtual ~DesktopService() = default;
  // Opens a document (file: address) or web address with its associated program; false on failure.
  virtual bool openUrl(const QUrl &url) = 0;
};

bool openUrl(const QUrl &url);
DesktopService *setDesktopService(DesktopService *service);  // nullptr: QDesktopServices

// ---- Per-user settings store --------------------------------------------------------------------
// Text values grouped by organisation and application. The program never creates a store: a
// write to a store that does not exist writes nothing and reports false.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual bool exists(const QString &organisation, const QString &application) = 0;
  // The value's text, or nothing when the store or the value is missing.
  virtual std::optional<QString> read(const QString &organisation, const QString &application,
                                      const QString &name) = 0;
  // Only into a store that exists: the remote-assistance settings must not make one.
  virtual bool write(const QString &organisation, const QString &application, const QString &name,
                     const QString &value) = 0;
  // Makes the store when missing; true when it then exists. For the program's own settings.
  virtual bool create(const QString &organisation, const QString &application) = 0;
};

SettingsStore &settingsStore();
SettingsStore *setSettingsStore(SettingsStore *store);  // nullptr: QSettings in the user's folder
// The QSettings store; folder empty = the user's standard configuration folder.
std::unique_ptr<SettingsStore> makeQSettingsStore(const QString &folder = {});

// ---- Embedded web view --------------------------------------------------------------------------
class WebView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  virtual void navigate(const QUrl &url) = 0;
  virtual QUrl url() const = 0;                   // the address shown or being loaded
  virtual void setHtml(const QString &html) = 0;  // a page made by the program itself
  virtual QString title() const = 0;              // the loaded document's title; empty while none

 signals:
  // Each document load that ended: ok false when the page could not be loaded.
  void loadFinished(bool ok);
};

using WebViewFactory = std::function<WebView *(QWidget *parent)>;
// The production factory lives in platform/websvc and is installed by the application at start-up;
// without one, or when it makes no view (engine missing), a plain view that only shows the
// address is used.
WebViewFactory setWebViewFactory(WebViewFactory factory);  // returns the previous one
WebView *createWebView(QWidget *parent);

}  // namespace Ui
