/*
 * A child form whose whole area is a web view, with no margins, showing either the listing page
 * under the configured base address or a short local notice page. LoadPage reads the
 * PlumedoAddress setting on every call, so a changed setting applies the next time a page is
 * loaded. assistenza_on_line goes straight to the address it is given. Both bring the window up
 * through Online::mostraFinestra only when show is true, while loadStep shows it as a child form.
 */
#include "plumedo.h"

#include <QUrl>
#include <QVBoxLayout>

#include "online/mostrafinestra.h"
#include "ui/runstate.h"
#include "ui/seams.h"
#include "ui/toolbar.h"

namespace {

// The text is HTML-escaped before it goes into the page, so a message containing < or & shows as
// written.
QString avviso(const QString &testo) {
  return QStringLiteral(
             "<html><body style=\"font-family: sans-serif; margin: 2em\"><h3>Servizi on line</h3>"
             "<p>%1</p></body></html>")
      .arg(testo.toHtmlEscaped());
}

}  // namespace

Plumedo::Plumedo(QWidget *parent) : Ui::Form(parent) {
  setObjectName(QStringLiteral("Plumedo"));
  setWindowTitle(QStringLiteral("Servizi on line"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  browser_ = Ui::createWebView(this);
  browser_->setObjectName(QStringLiteral("Browser"));
  layout->addWidget(browser_);
  resize(800, 600);
}

void Plumedo::loadStep() { ShowChildForm(this, false); }

void Plumedo::LoadPage(const QString & /*page: every caller gets the same listing*/, bool show) {
  const QString base = Configurazione().text(QStringLiteral("PlumedoAddress")).trimmed();
  // fromUserInput turns a text without a scheme into an http address, so it passes the test below.
  // A local path becomes a file address and fails the scheme test, which gives the "not valid"
  // notice.
  QUrl url = base.isEmpty() ? QUrl() : QUrl::fromUserInput(base);
  const bool web = url.isValid() && !url.host().isEmpty() &&
                   (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
  if (base.isEmpty()) {
    browser_->setHtml(
        avviso(QStringLiteral("L'indirizzo dei servizi on line non è configurato: impostarlo "
                              "nella configurazione del programma.")));
  } else if (!web) {
    browser_->setHtml(
        avviso(QStringLiteral("L'indirizzo dei servizi on line configurato non è valido: "
                              "correggerlo nella configurazione del programma.")));
  } else {
    // Trailing slashes are dropped so that the joined path has one slash: a base path "/portale/"
    // becomes "/portale" followed by kListaPath. Any query or fragment of the base is replaced.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QLatin1String(kListaPath));
    url.setQuery(QLatin1String(kListaQuery));
    url.setFragment(QString());
    browser_->navigate(url);
  }
  if (show) Online::mostraFinestra(this);
}

void Plumedo::assistenza_on_line(const QString &address, bool show) {
  browser_->navigate(QUrl::fromUserInput(address));
  if (show) Online::mostraFinestra(this);
}
