#include "keyboard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "dal/clock.h"
#include "ui/runstate.h"

namespace Ui {
namespace {

class KeyWatch final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override {
    // A key reaches the application and each widget it is passed up to: noted once per press is
    // enough, any of them will do.
    if (event->type() == QEvent::KeyPress) RunState::instance().lastKeyPress = Clock::now();
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void watchKeyboard() {
  static QPointer<KeyWatch> watch;
  QCoreApplication *app = QCoreApplication::instance();
  if (watch || !app) return;
  watch = new KeyWatch(app);
  app->installEventFilter(watch);
}

qint64 keyboardQuietFor() {
  const QDateTime last = RunState::instance().lastKeyPress;
  if (!last.isValid()) return -1;
  const qint64 quiet = last.msecsTo(Clock::now());
  return quiet < 0 ? -1 : quiet;
}

}  // namespace Ui
