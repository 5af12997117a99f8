/*
 * Builds the steps that open a registered window through WindowRegistry and then run each
 * follow-up on it in list order. When the registry returns no window, no follow-up runs.
 */
#include "windowsteps.h"

#include <QMdiSubWindow>

#include "ui/toolbar.h"

namespace WindowSteps {

namespace {

void follow(QWidget *w, const QList<Then> &then) {
  if (!w) return;
  for (const Then &t : then) t(w);
}

}  // namespace

namespace detail {

Step show(QList<Then> then) {
  return [then](const QString &window) { follow(WindowRegistry::instance().show(window), then); };
}

Step showNormal(QList<Then> then) {
  return [then](const QString &window) { follow(WindowRegistry::instance().showNormal(window), then); };
}

Step open(QList<Then> then) {
  return [then](const QString &window) { follow(WindowRegistry::instance().open(window), then); };
}

}  // namespace detail

Step moveToTopThenShow() {
  return [](const QString &window) {
    WindowRegistry &reg = WindowRegistry::instance();
    QWidget *w = reg.open(window);
    if (!w) return;
    // For a child window, the widget that reg.adopt returns is moved instead of the window itself.
    // When it returns null, the window is moved. Only y changes, to 0, and x is kept.
    QWidget *frame = reg.kindOf(window) == WindowRegistry::Kind::Child ? reg.adopt(w) : nullptr;
    QWidget *moved = frame ? frame : w;
    moved->move(moved->x(), 0);
    reg.show(window);
  };
}

// The name is copied into a QByteArray so that the step keeps working after the caller's string is
// gone.
Then call(const char *operation) {
  return [name = QByteArray(operation)](QWidget *w) { Ui::CallByName(w, name.constData()); };
}

}  // namespace WindowSteps
