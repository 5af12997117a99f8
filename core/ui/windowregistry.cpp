#include "windowregistry.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <utility>

#include "ui/form.h"
#include "ui/toolbar.h"

namespace {
// The frame's sub-window around a program window. Minimised with its ▁, Qt hides it for a moment
// and hands the keyboard on to the next control inside it: a box half typed would count as left,
// and what the user types after the restore would land in that other control. The control that
// has the keyboard keeps it: the sub-window holds the keyboard while minimised and gives it back
// to that control when restored.
class FrameWindow : public QMdiSubWindow {
 protected:
  bool focusNextPrevChild(bool next) override {
    if (isMinimized() && isHidden() && isAncestorOf(QApplication::focusWidget())) return true;
    return QMdiSubWindow::focusNextPrevChild(next);
  }
};
}  // namespace

WindowRegistry &WindowRegistry::instance() {
  static WindowRegistry *registry = new WindowRegistry;  // lives until the process ends
  return *registry;
}

void WindowRegistry::registerWindow(const QString &name, Factory factory, Kind kind, OpenSteps steps) {
  Entry &e = entries_[name];
  e.factory = std::move(factory);
  e.kind = kind;
  e.steps = std::move(steps);
}

WindowRegistry::OpenStep WindowRegistry::openStep(const QString &name, const WindowOpener &opener) const {
  auto it = entries_.constFind(name);
  if (it == entries_.constEnd() || !it->factory) return {};
  for (const auto &[by, step] : it->steps)
    if (by == opener) return step;
  return {};
}

bool WindowRegistry::isRegistered(const QString &name) const {
  auto it = entries_.constFind(name);
  return it != entries_.constEnd() && it->factory;
}

QStringList WindowRegistry::registeredNames() const {
  QStringList names;
  for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
    if (it->factory) names << it.key();
  names.sort();
  return names;
}

WindowRegistry::Kind WindowRegistry::kindOf(const QString &name) const { return entries_.value(name).kind; }

QWidget *WindowRegistry::existing(const QString &name) const {
  auto it = entries_.constFind(name);
  return it == entries_.constEnd() ? nullptr : it->window.data();
}

QWidget *WindowRegistry::create(const QString &name) {
  auto it = entries_.find(name);
  if (it == entries_.end() || !it->factory) return nullptr;
  if (it->window) return it->window;
  QWidget *w = it->factory();
  if (!w) return nullptr;
  // The factory may have registered more windows: look the entry up again.
  Entry &e = entries_[name];
  e.window = w;
  e.created = ++creations_;
  if (w->objectName().isEmpty()) w->setObjectName(name);
  if (auto *form = qobject_cast<Ui::Form *>(w)) form->setChildWindow(e.kind == Kind::Child);
  return w;
}

QWidget *WindowRegistry::load(const QString &name) {
  QWidget *w = create(name);
  if (auto *form = qobject_cast<Ui::Form *>(w)) form->Load();
  return w;
}

bool WindowRegistry::isLoaded(const QString &name) const {
  QWidget *w = existing(name);
  if (!w) return false;
  auto *form = qobject_cast<Ui::Form *>(w);
  return !form || form->isLoaded();
}

void WindowRegistry::setAccessCheck(std::function<bool(const QString &)> check) {
  accessCheck_ = std::move(check);
}

bool WindowRegistry::isAllowed(const QString &name) const { return !accessCheck_ || accessCheck_(name); }

QWidget *WindowRegistry::open(const QString &name) {
  if (!isRegistered(name) || !isAllowed(name)) return nullptr;
  return load(name);
}

QWidget *WindowRegistry::show(const QString &name) {
  QWidget *w = open(name);
  if (!w) return nullptr;
  if (kindOf(name) == Kind::TopLevel || !mdi_) {
    if (kindOf(name) == Kind::TopLevel) placeOverFrame(w);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
  }
  QMdiSubWindow *frame = adopt(w);
  w->show();
  if (frame->isHidden()) frame->show();
  keepInside(frame);
  mdi_->setActiveSubWindow(frame);
  // Showing again the window that the frame still counts as active activates nothing: run
  // its activation step all the same, as for any window brought forward.
  if (mdi_->activeSubWindow() == frame && lastActivated_ != frame) activate(frame);
  return w;
}

QWidget *WindowRegistry::showNormal(const QString &name) {
  QWidget *w = open(name);
  if (!w) return nullptr;
  setNormal(w);
  return show(name);
}

void WindowRegistry::setNormal(QWidget *window) {
  if (!window) return;
  if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
    if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
  } else if (window->isMinimized() || window->isMaximized()) {
    window->showNormal();
  }
}

bool WindowRegistry::showModal(const QString &name) {
  QWidget *w = open(name);
  if (!w) return false;
  QPointer<QWidget> guard(w);
  placeOverFrame(w);
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  QEventLoop loop;
  QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
  struct HideWatcher : QObject {
    QEventLoop *loop;
    bool eventFilter(QObject *, QEvent *e) override {
      if (e->type() == QEvent::Hide) loop->quit();
      return false;
    }
  } watcher;
  watcher.loop = &loop;
  w->installEventFilter(&watcher);
  if (w->isVisible()) loop.exec();
  if (guard) {
    guard->removeEventFilter(&watcher);
    guard->setWindowModality(Qt::NonModal);
  }
  return true;
}

bool WindowRegistry::unload(const QString &name) {
  QWidget *w = existing(name);
  return !w || w->close();
}

QString WindowRegistry::nameOf(const QObject *window) const {
  if (!window) return {};
  for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
    if (it->window == window) return it.key();
  return {};
}

QStringList WindowRegistry::loadedNames(Kind kind) const {
  QList<std::pair<qint64, QString>> found;
  for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
    if (it->window && it->kind == kind && isLoaded(it.key())) found.append({it->created, it.key()});
  std::sort(found.begin(), found.end());
  QStringList names;
  for (const auto &f : found) names << f.second;
  return names;
}

void WindowRegistry::setMdiArea(QMdiArea *area) {
  if (mdi_) QObject::disconnect(mdi_, nullptr, this, nullptr);
  mdi_ = area;
  lastActivated_ = nullptr;
  if (area) connect(area, &QMdiArea::subWindowActivated, this, &WindowRegistry::onSubWindowActivated);
  // The frame's own memory of a window's control is kept only until that window is next clicked:
  // each control that takes the keyboard is noted here instead.
  if (area && !followingFocus_ && qApp) {
    followingFocus_ = true;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { noteFocus(now); });
  }
}

QMdiArea *WindowRegistry::mdiArea() const { return mdi_; }

QMdiSubWindow *WindowRegistry::adopt(QWidget *window) {
  if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget())) return frame;
  if (!mdi_) return nullptr;
  // The area would size the frame by the window's size hint alone: keep the size the window
  // was given when it was built, where it was given one.
  const QSize designed = (window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint())
                             .expandedTo(window->minimumSizeHint());
  auto *frame = new FrameWindow;
  frame->setAttribute(Qt::WA_DeleteOnClose);  // as the area's own sub-windows
  frame->setWidget(window);
  mdi_->addSubWindow(frame);
  frame->installEventFilter(this);
  // Not shown yet: hidden explicitly, or the area would show it with itself (a window placed
  // by its own load step while the frame preloads it).
  if (!window->isVisible()) frame->hide();
  if (designed.isValid()) {
    const QMargins m = frame->contentsMargins();
    QSize outer = designed + QSize(m.left() + m.right(), m.top() + m.bottom());
    if (mdi_->isVisible()) outer = outer.boundedTo(mdi_->viewport()->size());
    frame->resize(outer.expandedTo(frame->minimumSizeHint()));
  }
  return frame;
}

void WindowRegistry::keepInside(QMdiSubWindow *frame) {
  if (!mdi_ || !mdi_->isVisible() || frame->isMinimized() || frame->isMaximized()) return;
  const QSize area = mdi_->viewport()->size();
  if (area.isEmpty()) return;
  // Whole inside the area where it fits; a window larger than the area keeps what its controls
  // need and starts at the top left corner, and the area scrolls.
  QRect r = frame->geometry();
  r.setSize(r.size().boundedTo(area).expandedTo(frame->minimumSizeHint()));
  r.moveLeft(std::clamp(r.left(), 0, std::max(0, area.width() - r.width())));
  r.moveTop(std::clamp(r.top(), 0, std::max(0, area.height() - r.height())));
  if (r != frame->geometry()) frame->setGeometry(r);
}

void WindowRegistry::placeOverFrame(QWidget *window) {
  if (window->isVisible()) return;
  // Owned by the frame, the window manager keeps it in front of the frame, never behind it.
  QWidget *owner = mdi_ ? mdi_->window() : nullptr;
  if (owner && owner->isVisible() && window->parentWidget() != owner) {
    Qt::WindowFlags flags = window->windowFlags();
    if (!flags.testFlag(Qt::Window)) flags |= Qt::Window;
    window->setParent(owner, flags);
  }
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  QScreen *screen = owner && owner->isVisible() ? owner->screen() : window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : available;
  QRect r(QPoint(), window->size());
  r.moveCenter(over.center());
  if (available.isValid()) {
    // Kept on the screen, title bar first.
    r.moveRight(std::min(r.right(), available.right()));
    r.moveBottom(std::min(r.bottom(), available.bottom()));
    r.moveLeft(std::max(r.left(), available.left()));
    r.moveTop(std::max(r.top(), available.top()));
  }
  window->move(r.topLeft());
}

QWidget *WindowRegistry::activeChild() const {
  if (!mdi_) return nullptr;
  QMdiSubWindow *frame = mdi_->currentSubWindow();
  if (!frame || frame->isHidden()) return nullptr;
  return frame->widget();
}

void WindowRegistry::onSubWindowActivated(QMdiSubWindow *subWindow) {
  // The frame reports its child again when the program regains focus after a message box:
  // that is no new activation, and must not reset the toolbar of a window being edited.
  if (!subWindow || subWindow == lastActivated_) return;
  activate(subWindow);
}

void WindowRegistry::noteFocus(QWidget *now) {
  // A click on a window's frame (its title bar) gives the frame the focus, and the frame hands it
  // to the control it remembers, which may be long out of date: the control noted here takes it
  // back once the click is over.
  if (auto *frame = qobject_cast<QMdiSubWindow *>(now)) {
    framePassingFocus_ = frame;
    return;
  }
  const QPointer<QMdiSubWindow> passing = std::exchange(framePassingFocus_, nullptr);
  for (QWidget *w = now; w && w->parentWidget(); w = w->parentWidget())
    if (qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
      if (w == now) return;
      if (const QPointer<QWidget> last = lastFocus_.value(w);
          passing == w->parentWidget() && last && last != now) {
        QMetaObject::invokeMethod(
            this,
            [this, window = QPointer<QWidget>(w), now = QPointer<QWidget>(now)] {
              if (now && QApplication::focusWidget() == now)
                if (QWidget *last = lastFocus(window)) last->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
        return;
      }
      lastFocus_.insert(w, now);
      return;
    }
}

QWidget *WindowRegistry::lastFocus(const QWidget *window) const {
  QWidget *last = window ? lastFocus_.value(window) : nullptr;
  if (last && window->isAncestorOf(last) && last->isVisible() && last->isEnabled() &&
      last->focusPolicy() != Qt::NoFocus)
    return last;
  return nullptr;
}

void WindowRegistry::activate(QMdiSubWindow *subWindow) {
  lastActivated_ = subWindow;
  QWidget *w = subWindow->widget();
  if (!w) return;
  if (auto *form = qobject_cast<Ui::Form *>(w))
    form->Activate();
  else
    ShowChildForm(w, false);
}

bool WindowRegistry::eventFilter(QObject *watched, QEvent *event) {
  // Restored from its ▁, the window the area still counts as active is activated by nothing: once
  // it is shown, it comes forward as any window does (its toolbar, its lists as they are now, what
  // is typed kept).
  if (event->type() == QEvent::WindowStateChange)
    if (auto *frame = qobject_cast<QMdiSubWindow *>(watched);
        frame && static_cast<QWindowStateChangeEvent *>(event)->oldState().testFlag(Qt::WindowMinimized))
      QMetaObject::invokeMethod(
          this,
          [this, frame = QPointer<QMdiSubWindow>(frame)] {
            if (frame && mdi_ && !frame->isMinimized() && frame->isVisible() &&
                mdi_->activeSubWindow() == frame && lastActivated_ != frame)
              activate(frame);
          },
          Qt::QueuedConnection);
  if (event->type() == QEvent::Hide && watched == lastActivated_) {
    lastActivated_ = nullptr;
    // Once the hide or close is over (the window may still be bringing another one forward),
    // the toolbar must not stay in the state of a window that is gone.
    QMetaObject::invokeMethod(this, &WindowRegistry::followWindowInFront, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

void WindowRegistry::followWindowInFront() {
  if (!mdi_ || (lastActivated_ && lastActivated_->isVisible())) return;
  const QList<QMdiSubWindow *> stack = mdi_->subWindowList(QMdiArea::StackingOrder);
  for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
    QMdiSubWindow *frame = *it;
    if (frame->isHidden() || frame->isMinimized() || !frame->widget()) continue;
    mdi_->setActiveSubWindow(frame);
    if (lastActivated_ != frame) activate(frame);  // the area may count it as active already
    return;
  }
  // No window left to act on: no record button either.
  SetToolbarButtons(true, true, true, true, true);
  if (Ui::Toolbar *t = Ui::Toolbar::current()) t->setOn(QStringLiteral("Allega"), false);
}

bool WindowRegistry::forget(QObject *window) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->window == window) {
      it->window = nullptr;
      return true;
    }
  }
  return false;
}

void WindowRegistry::reset() {
  QList<QPointer<QWidget>> windows;
  for (auto &e : entries_) windows << e.window;
  entries_.clear();
  lastFocus_.clear();
  accessCheck_ = nullptr;
  for (auto &w : windows) {
    if (!w) continue;
    if (auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
      delete frame;
    else
      delete w.data();
  }
  setMdiArea(nullptr);
}
