/*
 * Gives each desktop seam a Qt default and a process-wide override pointer. The free functions use
 * the override that the setters install, or the default when it is null. Each setter returns the
 * previous override so a caller can put it back. File dialogs and the desktop opener pass straight
 * through to Qt, and the settings store keeps per-organisation INI files that it writes only when
 * they already exist. Web views come from an installable factory; without one, or when it makes
 * nothing, a label-only view shows the address as a link and reports each navigation as failed.
 */
#include "seams.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace Ui {
namespace {

// ---- File dialogs ----

class QtFileDialogService final : public FileDialogService {
 public:
  QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                          const QString &filter) override {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
  }
  QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                          const QString &filter) override {
    // The caller asks about an existing file itself, in the program's own words.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, QFileDialog::DontConfirmOverwrite);
  }
  QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) override {
    return QFileDialog::getExistingDirectory(parent, caption, dir);
  }
};

FileDialogService *&currentDialogs() {
  static FileDialogService *s = nullptr;
  return s;
}

// The Qt default is a function-local static, built on the first dialog request.
FileDialogService &dialogs() {
  static QtFileDialogService qt;
  return currentDialogs() ? *currentDialogs() : qt;
}

// ---- Desktop ----

class QtDesktopService final : public DesktopService {
 public:
  bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

DesktopService *&currentDesktop() {
  static DesktopService *s = nullptr;
  return s;
}

// ---- Settings ----

class QSettingsStore final : public SettingsStore {
 public:
  explicit QSettingsStore(QString folder) : folder_(std::move(folder)) {}

  bool exists(const QString &organisation, const QString &application) override {
    return QFileInfo(fileFor(organisation, application)).isFile();
  }

  std::optional<QString> read(const QString &organisation, const QString &application,
                              const QString &name) override {
    // Checked first so a read never makes QSettings produce a file; an unreadable file or an
    // absent key also yields nothing.
    if (!exists(organisation, application)) return std::nullopt;
    QSettings s(fileFor(organisation, application), QSettings::IniFormat);
    if (s.status() != QSettings::NoError || !s.contains(name)) return std::nullopt;
    const QVariant v = s.value(name);
    // An INI line with commas written by hand comes back as a list: keep the text as it was.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
  }

  bool write(const QString &organisation, const QString &application, const QString &name,
             const QString &value) override {
    // The existence check keeps a write from creating the store; sync flushes at once, so status
    // reports how this write went.
    if (!exists(organisation, application)) return false;
    QSettings s(fileFor(organisation, application), QSettings::IniFormat);
    s.setValue(name, value);
    s.sync();
    return s.status() == QSettings::NoError;
  }

  bool create(const QString &organisation, const QString &application) override {
    if (exists(organisation, application)) return true;
    const QString file = fileFor(organisation, application);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // Append creates an empty file without truncating one that appeared meanwhile; success is
    // judged by exists afterwards, so a folder standing at that path counts as failure.
    return f.open(QIODevice::Append) && exists(organisation, application);
  }

 private:
  // The same file QSettings(organisation, application) uses for the user on this platform.
  QString fileFor(const QString &organisation, const QString &application) const {
    // With folder "/tmp/t", organisation "Org" and application "App" the file is
    // /tmp/t/Org/App.conf; an empty folder uses the user's generic configuration location instead.
    const QString base =
        folder_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : folder_;
    return QDir(base).filePath(organisation + QLatin1Char('/') + application + QStringLiteral(".conf"));
  }

  QString folder_;
};

SettingsStore *&currentSettings() {
  static SettingsStore *s = nullptr;
  return s;
}

// ---- Web view ----

// Used when the application installed no web engine: shows the address as a link. It loads no
// document, so each navigation ends, after the caller's own step, as a failed load without title.
class PlainWebView final : public WebView {
 public:
  explicit PlainWebView(QWidget *parent) : WebView(parent), label_(new QLabel(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    // Clicks go through Ui::openUrl instead, so an installed DesktopService sees them.
    label_->setOpenExternalLinks(false);
    connect(label_, &QLabel::linkActivated, this, [](const QString &link) { Ui::openUrl(QUrl(link)); });
  }
  void navigate(const QUrl &url) override {
    url_ = url;
    // The visible text is HTML-escaped, so characters such as < or & in the address show as text.
    const QString shown = url.toDisplayString().toHtmlEscaped();
    label_->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded), shown));
    // Queued, so loadFinished arrives after navigate has returned and the caller's own step has
    // run; false because nothing was loaded.
    QMetaObject::invokeMethod(
        this, [this] { emit loadFinished(false); }, Qt::QueuedConnection);
  }
  QUrl url() const override { return url_; }
  void setHtml(const QString &html) override {
    // A program-made page has no address, so url() reports none.
    url_ = QUrl();
    label_->setText(html);
  }
  QString title() const override { return {}; }

 private:
  QLabel *label_;
  QUrl url_;
};

WebViewFactory &currentFactory() {
  // Empty until setWebViewFactory installs one.
  static WebViewFactory f;
  return f;
}

}  // namespace

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) {
  return dialogs().getOpenFileName(parent, caption, dir, filter);
}
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) {
  return dialogs().getSaveFileName(parent, caption, dir, filter);
}
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) {
  return dialogs().getExistingDirectory(parent, caption, dir);
}
FileDialogService *setFileDialogService(FileDialogService *service) {
  FileDialogService *old = currentDialogs();
  currentDialogs() = service;
  return old;
}

bool openUrl(const QUrl &url) {
  static QtDesktopService qt;
  // The cast gives both arms of the choice the base type.
  return (currentDesktop() ? *currentDesktop() : static_cast<DesktopService &>(qt)).openUrl(url);
}
DesktopService *setDesktopService(DesktopService *service) {
  DesktopService *old = currentDesktop();
  currentDesktop() = service;
  return old;
}

SettingsStore &settingsStore() {
  // Made on first use with an empty folder, so it uses the user's standard configuration location.
  static const std::unique_ptr<SettingsStore> qt = makeQSettingsStore();
  return currentSettings() ? *currentSettings() : *qt;
}
SettingsStore *setSettingsStore(SettingsStore *store) {
  SettingsStore *old = currentSettings();
  currentSettings() = store;
  return old;
}
std::unique_ptr<SettingsStore> makeQSettingsStore(const QString &folder) {
  return std::make_unique<QSettingsStore>(folder);
}

WebViewFactory setWebViewFactory(WebViewFactory factory) {
  // The moved-from static is reassigned on the next line, before anything can read it.
  WebViewFactory old = std::move(currentFactory());
  currentFactory() = std::move(factory);
  return old;
}
WebView *createWebView(QWidget *parent) {
  if (currentFactory())
    if (WebView *view = currentFactory()(parent)) return view;
  return new PlainWebView(parent);
}

}  // namespace Ui
