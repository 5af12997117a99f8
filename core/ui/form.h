#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QMdiSubWindow;

namespace Ui {

// A window of the program, with the steps the registry and the frame run:
// - load step: once per life of the window, before it is first shown (or when the frame
//   preloads it); the constructor is only the creation step;
// - activation step: each time it becomes the frame's active child window; by default it puts
//   the toolbar in browse state for itself (ShowChildForm(this, false));
// - refresh step: after the activation step, unless the window was loaded for this very showing:
//   what it shows is read again, so that a window coming forward shows the office as it is now
//   (another window or operator may have changed it meanwhile). By default its shown lists are
//   read again, each keeping its highlighted record and the detail on it (CList::RefreshShownLists);
//   then a record the window shows of its own (DAL::ShowRecord), or edits with nothing typed
//   (DAL::ReadRecord), is read again as stored, and the window's own steps on that record run
//   again (recordShownAgainStep: its presets, its locks); a record being typed keeps what is typed;
// - unload: when the user closes it (or close() is called): queryUnload() may refuse (its own box,
//   no question), then confirmUnload() asks before what is being typed goes; else the unload step
//   runs and the window is destroyed; the next use creates a new one. The program's end asks every
//   window in turn before it closes any (mayClose, confirmClose, closeConfirmed): a refusal comes
//   before any question, and a "No" leaves every window as it was.
// hide() keeps the window and its state. A child window shows inside the main frame even when
// shown with show(), and hiding it hides its frame too.
class Form : public QWidget {
  Q_OBJECT
 public:
  explicit Form(QWidget *parent = nullptr);
  ~Form() override;

  bool isLoaded() const { return loaded_; }
  void Load();      // runs the load step unless it already ran
  void Activate();  // runs the activation step (called by the frame)
  void readAgain() { refreshStep(); }  // the refresh step alone: for a window already in front

  bool isChildWindow() const { return childWindow_; }
  void setChildWindow(bool child) { childWindow_ = child; }
  QMdiSubWindow *subWindow() const;  // the frame's sub-window holding it, if any

  // Work that need not delay the window's first paint: it runs on the event loop's turn after
  // that paint (the next turn when the window is shown and was painted already), or a moment after
  // this call when the window is not painted (loaded hidden), or at once in finishPending(), which
  // whatever needs its result calls first. A destroyed window drops it.
  void afterFirstPaint(std::function<void()> work);
  // The same for long work done in pieces: `step` does one piece of about a slice's length and
  // tells whether more is left. The event loop is served between pieces; finishPending() runs
  // them all.
  void afterFirstPaintInSteps(std::function<bool()> step);
  static constexpr qint64 kStepNs = 8'000'000;  // a piece's length: a click waits no longer
  void finishPending();
  bool isPending() const { return !pending_.empty(); }
  Q_INVOKABLE void Show() { show(); }
  Q_INVOKABLE void Hide() { hide(); }

  // The program's end, one round for every window before the next round: whether the window lets
  // itself be closed (a refusal shows its box and asks nothing), whether what is being typed may go
  // (its question; true when nothing is typed), then the close itself, asking nothing again.
  bool mayClose() { return queryUnload(); }
  bool confirmClose() { return confirmUnload(); }
  bool closeConfirmed();

  // Before the window puts another record in place of the one being typed (asked by another
  // window, a list's double click, a menu): true when it may, nothing being typed or the user
  // letting it go ("Sì"). Asked for the record it holds, it is kept with its typing and nothing is
  // asked. On false the window is brought forward as it is.
  [[nodiscard]] bool mayReplaceRecord(bool sameRecord);
  // Whether the window holds typing not yet saved, shown or not (minimised, hidden by code).
  bool holdsTyping() { return hasUnsavedChanges(); }

  void setVisible(bool visible) override;

  // Whether the window is in its editing state: coming forward, it keeps "Salva" and "Annulla"
  // (ShowChildForm), so that typing kept is typing that can be saved. By default: its detail in
  // edit mode (DAL::IsEditing); a window that edits in a way of its own says so.
  virtual bool isEditing();

 protected:
  virtual void loadStep() {}
  virtual void activateStep();
  virtual void refreshStep();
  virtual void recordShownAgainStep() {}
  // The record the window shows of its own, or edits with nothing typed, read again as stored
  // (DAL::ShowRecordAgain): a window whose controls act on their values (a pricing) wraps it.
  virtual bool showRecordAgain();
  virtual bool queryUnload() { return true; }  // false refuses to close, with its own box; asks nothing
  // Asks before what is being typed goes; false keeps the window. By default: a record being typed.
  virtual bool confirmUnload();
  // Whether anything the user changed would go unsaved: by default a record's typed controls.
  virtual bool hasUnsavedChanges();
  virtual void unloadStep() {}
  void closeEvent(QCloseEvent *event) override;
  bool event(QEvent *event) override;
  bool focusNextPrevChild(bool next) override;  // Tab goes round the window's own controls

 private:
  void runPendingStep();  // one piece of the pending work, the rest on a later turn
  void queuePendingStep();

  std::vector<std::function<bool()>> pending_;  // each true while it has more to do
  bool stepQueued_ = false;
  bool painted_ = false;
  bool loaded_ = false;
  bool loadedNow_ = false;  // loaded on this turn of the event loop: nothing to read again yet
  bool closeAnswered_ = false;  // its question answered by the program's end
  bool childWindow_ = true;
};

// Hides `window` to make room for one coming forward (the agenda, a desktop), unless it holds
// typing: that window stays as it is, behind the one in front, to be saved or dropped, and is never
// dropped or reloaded for it. True when the window is hidden now.
bool makeRoom(QWidget *window);

// Asks, in the window's name, before what was typed and not saved is dropped: true on "Sì".
bool ConfirmDiscard(const QWidget *window, const QString &question);

// The window a control belongs to for the user: the outermost program window holding it, else its
// top-level window.
const QWidget *windowOf(const QWidget *control);

// Whether the focus just taken from `control` for `reason` (now on QApplication::focusWidget())
// leaves it for another control of its window, as Tab or a click does. The window losing the
// keyboard (another program, minimising, a message box, a menu or the menu bar, another window of
// the frame) is no leaving: what is typed in the control stays as it is.
bool focusLeaves(const QWidget *control, Qt::FocusReason reason);

}  // namespace Ui
