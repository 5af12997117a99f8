/*
 * Shows a widget and brings it forward. When the widget sits in an MDI sub-window it activates
 * that sub-window; otherwise it activates the widget as a top-level window.
 */
#include "mostrafinestra.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace Online {

void mostraFinestra(QWidget *window) {
  if (!window) return;
  window->show();
  if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
    sub->show();
    if (QMdiArea *area = sub->mdiArea()) area->setActiveSubWindow(sub);
    sub->raise();
    return;
  }
  window->raise();
  window->activateWindow();
}

}  // namespace Online
