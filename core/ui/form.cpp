#include "form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "binders/binders.h"
#include "controls/clist.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace Ui {

Form::Form(QWidget *parent) : QWidget(parent) {}

Form::~Form() { WindowRegistry::instance().forget(this); }

void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  loadedNow_ = true;
  QMetaObject::invokeMethod(this, [this] { loadedNow_ = false; }, Qt::QueuedConnection);
  loadStep();
}

void Form::Activate() {
  activateStep();
  if (loadedNow_) return;
  refreshStep();
  // A record the window shows of its own is read again too, unless it has been typed: also a
  // window that hid itself on a save or a cancel shows the record as stored when it comes back.
  if (showRecordAgain()) recordShownAgainStep();
}

bool Form::showRecordAgain() { return DAL::ShowRecordAgain(this); }

void Form::activateStep() { ShowChildForm(this, false); }

void Form::refreshStep() { CList::RefreshShownLists(this); }

QMdiSubWindow *Form::subWindow() const { return qobject_cast<QMdiSubWindow *>(parentWidget()); }

void Form::setVisible(bool visible) {
  if (visible && !loaded_) Load();
  // Hidden, the window is no longer in the showing it was loaded for: shown again, it reads again.
  if (!visible) loadedNow_ = false;
  QMdiSubWindow *frame = subWindow();
  if (visible && childWindow_ && !frame && !parentWidget() && WindowRegistry::instance().mdiArea())
    frame = WindowRegistry::instance().adopt(this);
  QWidget::setVisible(visible);
  if (!frame) return;
  if (visible) {
    if (frame->isHidden()) frame->show();
  } else if (!frame->isMinimized() && !frame->isShaded() && !frame->isHidden()) {
    // The sub-window hides its widget itself when minimized; only a hide of the window
    // itself takes the frame along.
    frame->hide();
  }
}

namespace {
// A window loaded hidden is not painted soon: its pending work runs anyway after this long.
constexpr int kPendingDelayMs = 200;
}  // namespace

void Form::afterFirstPaint(std::function<void()> work) {
  afterFirstPaintInSteps([work = std::move(work)] {
    work();
    return false;
  });
}

void Form::afterFirstPaintInSteps(std::function<bool()> step) {
  pending_.push_back(std::move(step));
  if (painted_ && isVisible())
    queuePendingStep();
  else
    QTimer::singleShot(kPendingDelayMs, this, &Form::runPendingStep);
}

void Form::queuePendingStep() {
  if (stepQueued_) return;
  stepQueued_ = true;
  QMetaObject::invokeMethod(this, &Form::runPendingStep, Qt::QueuedConnection);
}

void Form::runPendingStep() {
  stepQueued_ = false;
  if (pending_.empty()) return;
  // The piece may add more work behind it; it leaves the list only once it has none left.
  std::function<bool()> step = std::move(pending_.front());
  pending_.erase(pending_.begin());
  if (step()) pending_.insert(pending_.begin(), std::move(step));
  if (!pending_.empty()) queuePendingStep();
}

void Form::finishPending() {
  // Work may add more work; each piece runs to its end, in the order given.
  while (!pending_.empty()) {
    std::function<bool()> step = std::move(pending_.front());
    pending_.erase(pending_.begin());
    while (step()) {
    }
  }
}

bool Form::event(QEvent *event) {
  // Posted from the paint, the run comes after the paint's own turn of the event loop.
  if (event->type() == QEvent::Paint) {
    painted_ = true;
    if (!pending_.empty()) queuePendingStep();
  }
  return QWidget::event(event);
}

bool makeRoom(QWidget *window) {
  if (!window) return false;
  if (auto *form = qobject_cast<Form *>(window); form && form->holdsTyping()) return false;
  window->hide();
  return true;
}

bool ConfirmDiscard(const QWidget *window, const QString &question) {
  return MsgBox(question, Buttons::YesNo, window->windowTitle(), Icon::Question) == Answer::Yes;
}

const QWidget *windowOf(const QWidget *control) {
  const QWidget *root = control->window();
  for (const QWidget *w = control->parentWidget(); w && w != root; w = w->parentWidget())
    if (qobject_cast<const Form *>(w)) root = w;
  return root;
}

bool focusLeaves(const QWidget *control, Qt::FocusReason reason) {
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
      reason == Qt::MenuBarFocusReason)
    return false;
  const QWidget *now = QApplication::focusWidget();
  return now && now != control && windowOf(now) == windowOf(control);
}

bool Form::focusNextPrevChild(bool next) {
  // Hidden with the keyboard in one of its controls (its own ▁ in the frame, hidden by code), the
  // window does not hand the keyboard on to its next control, as Qt would: the box would count as
  // left and what is typed next would land there. The frame takes the keyboard (minimised) or the
  // window in front does (hidden), and the control has it back when the window is shown again.
  if (isHidden() && isAncestorOf(QApplication::focusWidget())) return true;
  return Forms::focusRound(this, next) || QWidget::focusNextPrevChild(next);
}

bool Form::hasUnsavedChanges() { return DAL::HasChanges(this); }

bool Form::isEditing() { return DAL::IsEditing(this); }

bool Form::confirmUnload() {
  // The close box must not drop what is being typed without asking.
  return !hasUnsavedChanges() ||
         ConfirmDiscard(
             this, QStringLiteral("Le modifiche non salvate andranno perse. Chiudere comunque la finestra?"));
}

bool Form::closeConfirmed() {
  closeAnswered_ = true;
  const QPointer<Form> self(this);
  const bool closed = close();
  if (self) closeAnswered_ = false;
  return closed;
}

bool Form::mayReplaceRecord(bool sameRecord) {
  if (!hasUnsavedChanges()) return true;
  if (!sameRecord &&
      ConfirmDiscard(
          this,
          QStringLiteral("Le modifiche non salvate andranno perse. Passare comunque a un altro record?")))
    return true;
  // What is typed comes forward as it is, to be saved or dropped.
  WindowRegistry &registry = WindowRegistry::instance();
  if (registry.nameOf(this) == objectName())
    registry.show(objectName());
  else
    show();
  return false;
}

void Form::closeEvent(QCloseEvent *event) {
  // A refusal of the window's own comes before any question: what is typed then stays.
  if (!queryUnload() || (!closeAnswered_ && !confirmUnload())) {
    event->ignore();
    return;
  }
  unloadStep();
  event->accept();
  if (WindowRegistry::instance().forget(this)) {
    if (QMdiSubWindow *frame = subWindow())
      frame->deleteLater();
    else
      deleteLater();
  }
}

}  // namespace Ui
