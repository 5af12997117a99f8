#include "dtpicker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <utility>

#include "dal/clock.h"
#include "dal/literals.h"
#include "ui/form.h"
#include "ui/msgbox.h"

namespace {
const QDate kDayZero(1899, 12, 30);

// Values are held on the UTC clock: a wall date and time exist there on every day, while local
// midnight does not exist on the clock-change day of zones that change at 00:00.
QDateTime wall(const QDate &d, const QTime &t) { return QDateTime(d, t, Qt::UTC); }
QDateTime wall(const QDateTime &dt) { return wall(dt.date(), dt.time()); }

// Keys that only change the others or the keyboard's state: Shift pressed alone before ':' and
// '/', AltGr before '@', Caps Lock, Num Lock around the keypad's digits, a dead accent.
bool onlyChangesOtherKeys(const QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key: return true;
    default: break;
  }
  if (e->key() >= Qt::Key_Dead_Grave && e->key() <= Qt::Key_Dead_Longsolidusoverlay) return true;
  // A key the keyboard map does not name (a level shift of its own) and that types nothing.
  return (e->key() == 0 || e->key() == Qt::Key_unknown) && e->text().isEmpty();
}

// Ctrl or Alt held for a command of the window; both together are AltGr on some systems, typing
// the key's third character.
bool isCommand(const QKeyEvent *e) {
  const auto held = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  return held && (held != (Qt::ControlModifier | Qt::AltModifier) || e->text().isEmpty());
}

// The keys that edit a text box's text as a whole: the desktop's own and the usual ones of every
// desktop, so that they act alike in every box.
enum class TextCommand { None, Paste, Cut, Copy, Undo, Redo, SelectAll };
TextCommand textCommand(const QKeyEvent *e) {
  if (e->matches(QKeySequence::Paste)) return TextCommand::Paste;
  if (e->matches(QKeySequence::Cut)) return TextCommand::Cut;
  if (e->matches(QKeySequence::Copy)) return TextCommand::Copy;
  if (e->matches(QKeySequence::Undo)) return TextCommand::Undo;
  if (e->matches(QKeySequence::Redo)) return TextCommand::Redo;
  if (e->matches(QKeySequence::SelectAll)) return TextCommand::SelectAll;
  const auto held =
      e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool ctrl = held == Qt::ControlModifier;
  const bool shift = held == Qt::ShiftModifier;
  switch (e->key()) {
    case Qt::Key_V: return ctrl ? TextCommand::Paste : TextCommand::None;
    case Qt::Key_X: return ctrl ? TextCommand::Cut : TextCommand::None;
    case Qt::Key_C: return ctrl ? TextCommand::Copy : TextCommand::None;
    case Qt::Key_A: return ctrl ? TextCommand::SelectAll : TextCommand::None;
    case Qt::Key_Y: return ctrl ? TextCommand::Redo : TextCommand::None;
    case Qt::Key_Z:
      if (ctrl) return TextCommand::Undo;
      return held == (Qt::ControlModifier | Qt::ShiftModifier) ? TextCommand::Redo : TextCommand::None;
    case Qt::Key_Insert: return shift ? TextCommand::Paste : ctrl ? TextCommand::Copy : TextCommand::None;
    case Qt::Key_Delete: return shift ? TextCommand::Cut : TextCommand::None;
    default: return TextCommand::None;
  }
}

// Keys that edit a text at its caret or move the caret, as in any text box.
bool isTextEditingKey(const QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
  }
}

// Selects a text box's whole text when it next gets the focus, once that arrival is handled: the
// keyboard given back to its window drops the selection the box had.
class SelectWholeOnFocus : public QObject {
 public:
  explicit SelectWholeOnFocus(QLineEdit *line) : QObject(line), line_(line) { line->installEventFilter(this); }

 protected:
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::FocusIn) return false;
    line_->removeEventFilter(this);
    QCoreApplication::sendEvent(line_, e);
    line_->selectAll();
    deleteLater();
    return true;
  }

 private:
  QLineEdit *line_;
};

// The box of a date or time picker. The stock editor types into one part at a time: it clamps
// the day to the month still shown and ignores digits typed anywhere but at the start of a part.
// Here the box is a text box while it is typed in: keys, clicks and selections change the text at
// the caret, paste, cut, copy and undo act on it, and the whole text is read as a date or a time
// when the box is left, on Enter or by a save (a time also as it is typed, so what depends on it
// follows). The arrow keys Up and Down, the wheel and the calendar pop-up keep working on the parts.
class DateBox : public QDateTimeEdit {
 public:
  enum class Entry { Parts, Date, Time };
  // What a refusal does: the old value back and the message (leaving the box), the text kept
  // and the message (a save), the text kept and nothing said (a reading).
  enum class OnRefusal { Restore, Keep, KeepQuiet };

  explicit DateBox(QWidget *parent) : QDateTimeEdit(parent) { lineEdit()->installEventFilter(&mouse_); }

  Entry entry = Entry::Parts;
  bool typing() const { return typing_; }
  QString typedText() const { return typing_ ? typed_ : QString(); }
  bool justRefused() const { return refused_; }

  // Reads the text typed. Empty when it holds a value, now shown; else the reason it is
  // refused, handled as `how` says.
  QString commitTyped(OnRefusal how) {
    if (!typing_) return {};
    QDateTime value;
    const QString reason = readTyped(&value);
    if (reason.isEmpty()) {
      endTyping();
      setDateTime(value);
      lineEdit()->setText(textFromDateTime(dateTime()));
      return {};
    }
    if (how == OnRefusal::KeepQuiet) return reason;
    if (how == OnRefusal::Restore) {
      endTyping();
      setDateTime(before_);
      lineEdit()->setText(textFromDateTime(dateTime()));
      tell(reason);
      // A click on a button of the window leaves the box before the button acts: for the rest of
      // that click the box counts as refused, so that a save stops without saying it twice.
      refused_ = true;
      QTimer::singleShot(0, this, [this] { refused_ = false; });
      return reason;
    }
    {
      // The message box takes the focus from the box: that is no leaving to read again.
      const QScopedValueRollback<bool> telling(telling_, true);
      tell(reason);
    }
    showTyped();  // selected whole: what is typed next replaces it
    return reason;
  }

  // The value the box stands for: a date typed and not yet read counts (a toolbar click does not
  // take the focus from the box), a text that is no date yet does not; a time already follows its
  // typing. Reading it changes nothing in the box, whose typing goes on.
  QDateTime current() const {
    QDateTime value;
    if (typing_ && entry == Entry::Date && readTyped(&value).isEmpty()) return value;
    return dateTime();
  }

  void cancelTyped() {
    if (!typing_) return;
    endTyping();
    if (entry == Entry::Time) setDateTime(before_);  // a time followed the typing
    lineEdit()->setText(textFromDateTime(dateTime()));
  }

 protected:
  QValidator::State validate(QString &input, int &pos) const override {
    if (typing_) return QValidator::Intermediate;
    return QDateTimeEdit::validate(input, pos);
  }
  void fixup(QString &input) const override {
    if (!typing_) QDateTimeEdit::fixup(input);
  }

  bool event(QEvent *e) override {
    // Esc takes back the typing before the window's Esc ("Annulla") sees it; a second Esc is the
    // window's.
    if (e->type() == QEvent::ShortcutOverride && typing_ && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape &&
        !(static_cast<QKeyEvent *>(e)->modifiers() & ~Qt::KeypadModifier)) {
      e->accept();
      return true;
    }
    return QDateTimeEdit::event(e);
  }

  void keyPressEvent(QKeyEvent *e) override {
    if (entry == Entry::Parts || isReadOnly()) return QDateTimeEdit::keyPressEvent(e);
    // Shift before ':' or '/', AltGr, a dead accent: pressed alone they end nothing.
    if (onlyChangesOtherKeys(e)) return typing_ ? e->accept() : QDateTimeEdit::keyPressEvent(e);
    // Paste and cut start a correction as a digit does; copy, undo and the rest act on the text
    // typed, and on the value shown as the stock editor has it before.
    const TextCommand command = textCommand(e);
    if (command == TextCommand::Paste || command == TextCommand::Cut ||
        (typing_ && command != TextCommand::None))
      return runTextCommand(command, e);
    if (command != TextCommand::None) return QDateTimeEdit::keyPressEvent(e);
    const QString text = e->text();
    const QString separators = entry == Entry::Date ? QStringLiteral("/-. ") : QStringLiteral(":.,- ");
    const bool valueChar = text.size() == 1 && (text[0].isDigit() || separators.contains(text[0])) && !isCommand(e);
    const bool editing = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
    if (valueChar || (editing && !isCommand(e))) {
      if (!typing_) startTyping();
      editText(e, valueChar ? Edit::Typed : Edit::Erased);
      return;
    }
    if (typing_) {
      // The caret moves, and selects with Shift, as in any text box.
      if (isTextEditingKey(e)) return editText(e, Edit::Erased);
      if (e->key() == Qt::Key_Escape) return cancelTyped();
      // Any other key with Ctrl or Alt belongs to the window (Ctrl+S saves, and reads the typing then).
      if (isCommand(e)) return e->ignore();
      // Any other character is no part of a date or a time.
      if (!text.isEmpty() && text[0].isPrint()) return e->accept();
      // The keys that step a part (Up, Down, Page Up, Page Down) settle what was typed as the
      // wheel and the arrows do (stepBy); Enter and the others first settle it here.
      if (!isStepKey(e) && !commitTyped(OnRefusal::Restore).isEmpty()) return;
    }
    QDateTimeEdit::keyPressEvent(e);
  }

  // While a value is typed the stock editor would step the value shown before, a part the caret is
  // no longer in: every step is offered, and the text typed is read first, then stepped at the
  // part where the caret was. A text that is no value is said so and stays to be corrected, and
  // nothing is stepped.
  StepEnabled stepEnabled() const override {
    if (typing_ && !isReadOnly()) return StepUpEnabled | StepDownEnabled;
    return QDateTimeEdit::stepEnabled();
  }
  void stepBy(int steps) override {
    if (typing_) {
      const int caret = lineEdit()->cursorPosition();
      if (!commitTyped(OnRefusal::Keep).isEmpty()) {
        stopRepeating();
        return;
      }
      stepAt(caret);
      if (!(QDateTimeEdit::stepEnabled() & (steps > 0 ? StepUpEnabled : StepDownEnabled))) return;
    }
    QDateTimeEdit::stepBy(steps);
  }

  // Tab leaves the box, as it leaves any other box: a date or time is typed whole, so the stock
  // editor's stops on each part only held the keyboard there for the next box's typing.
  bool focusNextPrevChild(bool next) override {
    if (entry == Entry::Parts) return QDateTimeEdit::focusNextPrevChild(next);
    return QAbstractSpinBox::focusNextPrevChild(next);
  }

  void focusInEvent(QFocusEvent *e) override {
    const LineState kept = lineState();
    QDateTimeEdit::focusInEvent(e);  // shows the value again
    if (entry == Entry::Parts) return;
    const bool arriving = std::exchange(wholeOnFocus_, false);
    if (typing_) {
      // The box was not left, only its window lost the keyboard: the typing goes on as it stood (a
      // text a save refused stands selected whole), and a click puts the caret as in a box that has
      // the focus.
      showTyped(kept);
      return;
    }
    if (e->reason() == Qt::MouseFocusReason) {
      // The click that gave the focus reaches the text right after, or not at all (the arrows).
      focusClicked_ = true;
      QTimer::singleShot(0, this, [this] { focusClicked_ = false; });
    }
    // Reached with the keyboard, the box is selected whole as a text box is; reached with a click,
    // once the click is over (see clickOnText).
    const auto reason = e->reason();
    if (arriving || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
      selectWhole();
  }

  void focusOutEvent(QFocusEvent *e) override {
    focusClicked_ = selectOnRelease_ = wholeOnPress_ = false;
    const auto reason = e->reason();
    if (!leaving(e)) {
      // The window lost the keyboard: the box keeps its text, caret, selection and undo, which
      // the stock editor would put its value over.
      const LineState kept = lineState();
      QDateTimeEdit::focusOutEvent(e);
      if (typing_) showTyped(kept);
      return;
    }
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) wholeOnFocus_ = false;
    // The control the focus is moving to (Tab, a click): it gets the focus once this is over.
    const QPointer<QWidget> reached = QApplication::focusWidget();
    if (!telling_ && !commitTyped(OnRefusal::Restore).isEmpty() && reached && reached != this &&
        reached->window() == window())
      arrivedPastRefusal(reached, reason);
    QDateTimeEdit::focusOutEvent(e);
  }

  // Shown again (the window restored after minimising), the stock editor shows its value.
  void showEvent(QShowEvent *e) override {
    const LineState kept = lineState();
    QDateTimeEdit::showEvent(e);
    if (typing_) showTyped(kept);
  }

 private:
  // Where the caret and the selection stand in the box.
  struct LineState {
    int position = 0;
    int selStart = -1;
    int selLength = 0;
    bool all = false;
  };
  // What undo goes back to: the text and where the caret and the selection stood. Characters typed
  // one after the other are undone together, and so are erasures, as a text box does.
  enum class Edit { None, Typed, Erased, Other };
  struct Snapshot {
    QString text;
    LineState state;
  };

  class MouseOnText : public QObject {
   public:
    explicit MouseOnText(DateBox *box) : box_(box) {}

   protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
      switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return box_->clickOnText(watched, static_cast<QMouseEvent *>(event));
        default: return false;
      }
    }

   private:
    DateBox *box_;
  };

  // A first click into the box, which had not the focus, selects its whole text as an address bar
  // does, so that a value typed then replaces it (a drag, however short, selects what it covers); a
  // click into the box that has the focus puts the caret. While the box is typed in, clicks and drags reach
  // its text as in any text box, unheard by the stock editor, which would put its value back or move the
  // caret to a part. True when the event was handled here.
  bool clickOnText(QObject *line, QMouseEvent *e) {
    if (e->type() == QEvent::MouseButtonPress) {
      const bool left = e->button() == Qt::LeftButton;
      // The click whose focus change a refusal's message box interrupted: its release may have gone
      // to the message box, so the press selects already.
      const bool interrupted = std::exchange(wholeOnPress_, false) && left;
      selectOnRelease_ = (std::exchange(focusClicked_, false) || interrupted) && left;
      pressedAt_ = e->position().toPoint();
      if (interrupted && !typing_) {
        line->event(e);
        selectWhole();
        return true;
      }
    }
    // A drag selects what it covers, however short: only a press and a release at one place of the
    // text, the mouse selecting nothing between them, is a click.
    if (selectOnRelease_ && e->type() != QEvent::MouseButtonPress &&
        lineEdit()->cursorPositionAt(e->position().toPoint()) != lineEdit()->cursorPositionAt(pressedAt_))
      selectOnRelease_ = false;
    const bool clicked = e->type() == QEvent::MouseButtonRelease && std::exchange(selectOnRelease_, false);
    if (typing_) {
      const Snapshot before = snapshot();
      {
        const QSignalBlocker quiet(line);
        line->event(e);
      }
      typed_ = lineEdit()->text();
      // A middle click pastes.
      remember(before, Edit::Other);
      if (e->type() == QEvent::MouseButtonPress) lastEdit_ = Edit::None;  // the caret moved
    } else if (clicked) {
      line->event(e);
    } else {
      return false;
    }
    if (clicked) selectWhole();
    return true;
  }

  void selectWhole() {
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->selectAll();
  }

  // Whether the focus going leaves the box, which then reads what is typed: for another control of
  // its window (Tab, a click), or with the box itself (hidden or locked by its window), or for the
  // box's own calendar or menu, which act on its value. The window losing the keyboard (another
  // program, minimising the program or the window itself, the window hidden by another's code, a
  // message box, the frame's menu or another window of the frame, whose activation takes the focus
  // from this one) is no leaving.
  bool leaving(const QFocusEvent *e) const {
    const QWidget *window = Ui::windowOf(this);
    if (!isVisibleTo(window) || !isEnabled()) return true;
    // A window of its own (a dialog) hidden is closed; one of the frame hidden is kept as it is.
    if (window->isWindow() && !window->isVisible()) return true;
    if (e->reason() == Qt::PopupFocusReason)
      for (const QWidget *w = QApplication::activePopupWidget(); w; w = w->parentWidget())
        if (w == this) return true;
    return Ui::focusLeaves(this, e->reason());
  }

  // A refusal said on leaving the box shows its message box while the focus moves on: the message
  // box takes the keyboard, and the desktop gives it back to the control reached only once it has
  // closed, without the arrival by Tab or by a first click, which selects the control's whole text to
  // be typed over. That arrival is made here, now and when the keyboard comes back.
  static void arrivedPastRefusal(QWidget *reached, Qt::FocusReason reason) {
    if (auto *box = dynamic_cast<DateBox *>(reached)) {
      box->wholeOnFocus_ = true;
      box->wholeOnPress_ = reason == Qt::MouseFocusReason;
      if (box->hasFocus() && !box->typing_) box->selectWhole();
      return;
    }
    // A click on a text box puts its caret.
    auto *line = qobject_cast<QLineEdit *>(reached);
    if (!line || reason == Qt::MouseFocusReason) return;
    if (line->hasFocus())
      line->selectAll();
    else
      new SelectWholeOnFocus(line);
  }

  void startTyping() {
    typing_ = true;
    before_ = dateTime();
    typed_ = shownBefore_ = lineEdit()->text();
    // A date shown in words (a long date) is no text to correct: it is typed afresh.
    if (entry == Entry::Date && !DTPicker::parseTypedDate(typed_, date()).isValid()) {
      const QSignalBlocker quiet(lineEdit());
      lineEdit()->selectAll();
    }
  }
  // What undo goes back to.
  Snapshot snapshot() const { return {typed_, lineState()}; }
  // Keeps `before` to undo the edit just made, when it changed the text.
  void remember(const Snapshot &before, Edit edit) {
    if (typed_ == before.text) {
      if (edit != Edit::Other) lastEdit_ = Edit::None;  // the caret moved
      return;
    }
    if (edit == Edit::Other || edit != lastEdit_) undo_.append(before);
    redo_.clear();
    lastEdit_ = edit;
  }
  // The key edits the text at the caret as a text box does, unheard by the stock editor.
  void editText(QKeyEvent *e, Edit edit) {
    const Snapshot before = snapshot();
    {
      const QSignalBlocker quiet(lineEdit());
      QCoreApplication::sendEvent(lineEdit(), e);
    }
    typed_ = lineEdit()->text();
    remember(before, edit);
    followTyping();
    e->accept();
  }
  void runTextCommand(TextCommand command, QKeyEvent *e) {
    e->accept();
    QLineEdit *line = lineEdit();
    switch (command) {
      case TextCommand::Copy: line->copy(); return;
      case TextCommand::SelectAll:
        line->selectAll();
        lastEdit_ = Edit::None;
        return;
      case TextCommand::Undo: return step(undo_, redo_);
      case TextCommand::Redo: return step(redo_, undo_);
      case TextCommand::Paste:
      case TextCommand::Cut: {
        // A value copied from a list or a sheet comes with its line end.
        const QString pasted = QGuiApplication::clipboard()->text().trimmed();
        if (command == TextCommand::Paste ? pasted.isEmpty() : !line->hasSelectedText()) return;
        if (!typing_) startTyping();
        const Snapshot before = snapshot();
        {
          const QSignalBlocker quiet(line);
          if (command == TextCommand::Paste)
            line->insert(pasted);
          else
            line->cut();
        }
        typed_ = line->text();
        remember(before, Edit::Other);
        followTyping();
        return;
      }
      case TextCommand::None: return;
    }
  }
  // Undo or redo: the text goes back to the last one kept in `from`, the present one kept in `to`.
  void step(QList<Snapshot> &from, QList<Snapshot> &to) {
    if (from.isEmpty()) return;
    to.append(snapshot());
    const Snapshot back = from.takeLast();
    typed_ = back.text;
    showTyped(back.state);
    followTyping();
    lastEdit_ = Edit::None;
  }
  void endTyping() {
    typing_ = false;
    typed_.clear();
    undo_.clear();
    redo_.clear();
    lastEdit_ = Edit::None;
  }
  // Why the text typed is no value; empty when it is one (then in *value).
  QString readTyped(QDateTime *value) const {
    if (typed_ == shownBefore_) {  // undone back to what the box showed, a long date in words too
      *value = before_;
      return {};
    }
    if (entry == Entry::Time) {
      const int parts = displayedSections() & SecondSection ? 3 : 2;
      const QTime t = DTPicker::parseTypedTime(typed_, parts);
      if (t.isValid()) {
        *value = wall(date(), t);
        return {};
      }
      return QStringLiteral("\"%1\" non è un'ora: scriverla come %2.")
          .arg(typed_, parts == 3 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
    }
    QString missingDay;
    const QDate d = DTPicker::parseTypedDate(typed_, date(), &missingDay);
    if (d.isValid() && d >= minimumDate() && d <= maximumDate()) {
      *value = wall(d, time());
      return {};
    }
    if (!missingDay.isEmpty()) return QStringLiteral("Il giorno %1 non esiste.").arg(missingDay);
    return QStringLiteral("\"%1\" non è una data: scriverla come gg/mm/aaaa.").arg(typed_);
  }
  void tell(const QString &reason) {
    Ui::MsgBox(reason, Ui::Buttons::Ok,
               entry == Entry::Time ? QStringLiteral("Errore Immissione Ora") : QStringLiteral("Errore Immissione Data"),
               Ui::Icon::Critical);
  }
  // A time is the value as soon as the text typed is one, so what depends on it (a price) follows.
  void followTyping() {
    if (entry != Entry::Time) return;
    QDateTime value;
    if (!readTyped(&value).isEmpty() || value == dateTime()) return;
    const LineState kept = lineState();
    setDateTime(value);  // the stock editor shows the value, moving the caret
    showTyped(kept);
  }
  LineState lineState() const {
    const QLineEdit *line = lineEdit();
    return {line->cursorPosition(), line->selectionStart(), int(line->selectedText().size()), false};
  }
  // Puts the text typed back in the box, the caret and the selection as given (by default the
  // whole text selected), unheard by the stock editor, which would put its value back.
  void showTyped(const LineState &state = {0, -1, 0, true}) {
    QLineEdit *line = lineEdit();
    const QSignalBlocker quiet(line);
    line->setText(typed_);
    if (state.all) {
      line->selectAll();
    } else if (state.selStart >= 0 && state.selLength > 0) {
      // Selected towards the caret, as the user made it.
      if (state.position == state.selStart)
        line->setSelection(state.selStart + state.selLength, -state.selLength);
      else
        line->setSelection(state.selStart, state.selLength);
    } else {
      line->setCursorPosition(state.position);
    }
  }
  static bool isStepKey(const QKeyEvent *e) {
    switch (e->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown: return true;
      default: return false;
    }
  }
  // The stock editor steps the part its caret last moved to: the caret is moved there in its sight.
  void stepAt(int caret) {
    QLineEdit *line = lineEdit();
    caret = qBound(0, caret, int(line->text().size()));
    line->setCursorPosition(caret == 0 ? int(line->text().size()) : 0);
    line->setCursorPosition(caret);
  }
  // An arrow held down steps on until released, and its release went to the message box: the
  // arrow is let go here.
  void stopRepeating() {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QDateTimeEdit::mouseReleaseEvent(&release);
  }
  bool typing_ = false;
  bool telling_ = false;
  bool refused_ = false;
  bool focusClicked_ = false;     // the focus came with a click not yet on the text
  bool wholeOnFocus_ = false;     // reached past a refusal: selected whole when the focus comes
  bool wholeOnPress_ = false;     // reached so by a click, not yet on the text
  bool selectOnRelease_ = false;  // that click is on the text now
  QPoint pressedAt_;
  QString typed_;
  QString shownBefore_;
  QDateTime before_;
  QList<Snapshot> undo_, redo_;
  Edit lastEdit_ = Edit::None;
  MouseOnText mouse_{this};
};
}  // namespace

QDate DTPicker::parseTypedDate(const QString &typed, const QDate &shown, QString *missingDay) {
  static const QRegularExpression separated(
      QStringLiteral("^(\\d{1,2})[/.\\- ](\\d{1,2})(?:[/.\\- ](\\d{2}|\\d{4}))?$"));
  static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})?$"));
  const QString text = typed.trimmed();
  QRegularExpressionMatch match = separated.match(text);
  if (!match.hasMatch()) match = packed.match(text);
  if (!match.hasMatch()) return QDate();
  const int d = match.captured(1).toInt();
  const int m = match.captured(2).toInt();
  const QString year = match.captured(3);
  int y = year.isEmpty() ? (shown.isValid() ? shown : Clock::today()).year() : year.toInt();
  // Two digits: the years 1930-2029.
  if (year.size() == 2) y += y < 30 ? 2000 : 1900;
  const QDate date(y, m, d);
  if (!date.isValid() && missingDay && m >= 1 && m <= 12 && d >= 1 && d <= 31)
    *missingDay = QStringLiteral("%1/%2/%3").arg(d, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(y, 4, 10, QLatin1Char('0'));
  return date;
}

QTime DTPicker::parseTypedTime(const QString &typed, int parts) {
  static const QRegularExpression separator(QStringLiteral("[:.,\\- ]"));
  static const QRegularExpression digits(QStringLiteral("^\\d{1,2}$"));
  const QString text = typed.trimmed();
  QStringList pieces;
  if (text.contains(separator)) {
    pieces = text.split(separator);
    if (pieces.size() > 1 && pieces.last().isEmpty()) pieces.removeLast();  // "10:" on the way to "10:00"
  } else if (text.size() <= 2) {
    pieces = {text};
  } else if (text.size() <= 4) {
    pieces = {text.left(text.size() - 2), text.right(2)};
  } else if (text.size() <= 6) {
    pieces = {text.left(text.size() - 4), text.mid(text.size() - 4, 2), text.right(2)};
  }
  if (pieces.isEmpty() || pieces.size() > parts) return QTime();
  for (const QString &piece : pieces)
    if (!digits.match(piece).hasMatch()) return QTime();
  // Read from the hour; the parts not typed are 0.
  int value[3] = {0, 0, 0};
  for (int i = 0; i < pieces.size(); ++i) value[i] = pieces[i].toInt();
  if (value[0] > 23 || value[1] > 59 || value[2] > 59) return QTime();
  return QTime(value[0], value[1], value[2]);
}

DTPicker::DTPicker(QWidget *parent) : DTPicker(dtpShortDate, parent) {}

DTPicker::DTPicker(FormatKind format, QWidget *parent) : QWidget(parent), format_(format) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  check_ = new QCheckBox(this);
  check_->setObjectName(QStringLiteral("Spunta"));
  check_->setChecked(true);
  check_->hide();
  edit_ = new DateBox(this);
  edit_->setObjectName(QStringLiteral("Valore"));
  edit_->setTimeSpec(Qt::UTC);
  edit_->setMinimumDateTime(wall(QDate(1753, 1, 1), QTime(0, 0)));
  edit_->setDateTime(wall(Clock::today(), QTime(0, 0)));
  layout->addWidget(check_);
  layout->addWidget(edit_, 1);
  setFocusProxy(edit_);
  connect(check_, &QCheckBox::toggled, this, [this](bool on) {
    edit_->setEnabled(on);
    // Tab would stop on the box, now taking no keys, and never on the tick: the tick stands for
    // the picker until it is ticked.
    setFocusProxy(on ? static_cast<QWidget *>(edit_) : check_);
    emit Change();
  });
  connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this] { emit Change(); });
  applyFormat();
}

void DTPicker::setFormat(int format) {
  format_ = format;
  applyFormat();
}

void DTPicker::setCustomFormat(const QString &format) {
  customFormat_ = format;
  applyFormat();
}

void DTPicker::applyFormat() {
  switch (format_) {
    case dtpShortDate: edit_->setDisplayFormat(QStringLiteral("dd/MM/yyyy")); break;
    case dtpTime: edit_->setDisplayFormat(QStringLiteral("H:mm")); break;
    case dtpLongDate: edit_->setDisplayFormat(QStringLiteral("dddd d MMMM yyyy")); break;
    default:
      edit_->setDisplayFormat(customFormat_.isEmpty() ? QStringLiteral("dd/MM/yyyy") : customFormat_);
      break;
  }
  const bool isDate = format_ == dtpShortDate || format_ == dtpLongDate;
  edit_->setCalendarPopup(isDate);
  const auto sections = edit_->displayedSections();
  static_cast<DateBox *>(edit_)->entry = isDate ? DateBox::Entry::Date
                                         : !(sections & QDateTimeEdit::DateSections_Mask) ? DateBox::Entry::Time
                                                                                          : DateBox::Entry::Parts;
}

bool DTPicker::commitTyped() {
  auto *box = static_cast<DateBox *>(edit_);
  if (box->justRefused()) return false;  // just said, on leaving the box
  if (box->commitTyped(DateBox::OnRefusal::Keep).isEmpty()) return true;
  if (box->isVisible()) box->setFocus();
  return false;
}

bool DTPicker::isTyping() const { return static_cast<DateBox *>(edit_)->typing(); }

QString DTPicker::typedText() const {
  const QString typed = static_cast<DateBox *>(edit_)->typedText();
  // Typed in, even when emptied: never null then.
  return isTyping() && typed.isNull() ? QStringLiteral("") : typed;
}

void DTPicker::setCheckBox(bool on) {
  hasCheckBox_ = on;
  check_->setVisible(on);
  if (!on) check_->setChecked(true);
}

bool DTPicker::isChecked() const { return !hasCheckBox_ || check_->isChecked(); }

void DTPicker::setChecked(bool on) {
  if (hasCheckBox_) check_->setChecked(on);
}

QVariant DTPicker::Value() const {
  if (!isChecked()) return QVariant();
  return dateTime();
}

QDateTime DTPicker::dateTime() const { return static_cast<DateBox *>(edit_)->current(); }

void DTPicker::setValue(const QVariant &value) {
  if (value.isNull() || !value.isValid()) {
    setChecked(false);
    return;
  }
  QDateTime dt;
  switch (value.typeId()) {
    case QMetaType::QDate: dt = wall(value.toDate(), QTime(0, 0)); break;
    case QMetaType::QTime: dt = wall(kDayZero, value.toTime()); break;
    default: dt = wall(value.toDateTime()); break;
  }
  if (!dt.isValid()) return;
  static_cast<DateBox *>(edit_)->cancelTyped();
  edit_->setDateTime(dt);
  setChecked(true);
}

void DTPicker::setBoundValue(const QVariant &value) {
  if (value.isNull() || !value.isValid()) {
    if (hasCheckBox_)
      setChecked(false);
    else
      setValue(wall(kDayZero, QTime(0, 0)));
    return;
  }
  if (value.typeId() == QMetaType::QString) {
    QDateTime dt;
    QTime t;
    if (DAL::parseDate(value.toString(), dt))
      setValue(dt);
    else if (DAL::parseTime(value.toString(), t))
      setValue(t);
    return;
  }
  setValue(value);
}

QString DTPicker::boundLiteral() const {
  const QString reason = static_cast<DateBox *>(edit_)->commitTyped(DateBox::OnRefusal::KeepQuiet);
  if (!reason.isEmpty()) throw DAL::ValueError(reason);
  const QVariant value = Value();
  if (value.isNull()) return QStringLiteral("NULL");
  if (format_ == dtpShortDate) return DAL::SqlDate(value.toDateTime());
  return DAL::SqlTime(value.toDateTime().time());
}

void DTPicker::setEditMode(int mode) {
  setEnabled(mode == 1);
  if (format_ == dtpTime)
    setValue(wall(kDayZero, Clock::now().time()));
  else
    setValue(wall(Clock::today(), QTime(0, 0)));
}

bool commitTypedIn(QWidget *window) {
  if (!window) return true;
  for (DTPicker *picker : window->findChildren<DTPicker *>())
    if (!picker->commitTyped()) return false;
  return true;
}

void cancelTypedIn(QWidget *window) {
  if (!window) return;
  for (DTPicker *picker : window->findChildren<DTPicker *>()) static_cast<DateBox *>(picker->editor())->cancelTyped();
}

void connectSave(QAbstractButton *button, QObject *context, std::function<void()> action) {
  QObject::connect(button, &QAbstractButton::clicked, context, [button, action = std::move(action)] {
    QWidget *window = button->window();
    for (QWidget *w = button->parentWidget(); w; w = w->parentWidget())
      if (auto *form = qobject_cast<Ui::Form *>(w)) {
        window = form;
        break;
      }
    if (commitTypedIn(window)) action();
  });
}
