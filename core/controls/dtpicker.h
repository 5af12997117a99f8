#pragma once

#include <QDateTime>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "binders/boundcontrol.h"

class QAbstractButton;
class QCheckBox;
class QDateTimeEdit;

// The date or time picker of the record windows. Its format says what it holds and how the
// binders write it: a short date is written as a date, every other format as a time of day.
// With a tick box (CheckBox true) the user can leave it without a value: Value() is then null
// and the binders write NULL, and the box, taking no keys, is no Tab stop: the tick is.
//
//   auto *d = new DTPicker(Dettaglio);            // short date by default
//   d->setObjectName("DATA_CREAZIONE");            // bound to the column of that name
//   auto *t = new DTPicker(DTPicker::dtpTime, Dettaglio);
//   t->setObjectName("TEMPO_IMPIEGATO");
class DTPicker : public QWidget, public BoundControl {
  Q_OBJECT
  Q_PROPERTY(int Format READ Format WRITE setFormat)
  Q_PROPERTY(QString CustomFormat READ CustomFormat WRITE setCustomFormat)
  Q_PROPERTY(bool CheckBox READ CheckBox WRITE setCheckBox)
 public:
  enum FormatKind { dtpLongDate = 0, dtpShortDate = 1, dtpTime = 2, dtpCustom = 3 };

  explicit DTPicker(QWidget *parent = nullptr);
  explicit DTPicker(FormatKind format, QWidget *parent = nullptr);

  int Format() const { return format_; }
  void setFormat(int format);
  QString CustomFormat() const { return customFormat_; }
  void setCustomFormat(const QString &format);  // Qt date-time format text ("HH:mm", "MM/yyyy")

  bool CheckBox() const { return hasCheckBox_; }
  void setCheckBox(bool on);
  bool isChecked() const;  // always true without a tick box
  void setChecked(bool on);

  // Null when the tick box is shown and left unticked, else the date-time shown, or the date being
  // typed when it is one (read without ending the typing).
  QVariant Value() const;
  // A null value unticks the tick box (without one the picker keeps what it shows); a QDate,
  // QTime or QDateTime sets the picker and ticks it.
  void setValue(const QVariant &value);
  QDateTime dateTime() const;  // what the picker shows, ticked or not
  QDate date() const { return dateTime().date(); }
  QTime time() const { return dateTime().time(); }

  QDateTimeEdit *editor() const { return edit_; }

  // The box is edited as a text box (keys, clicks and selections change the text at the caret;
  // paste, cut, copy and undo act on it; a first click into the box, or Tab, selects it whole to
  // be typed over) and its whole text is read as a date or a time when the box is left for another
  // control of its window or on Enter, a time also as it is typed. The window losing the keyboard
  // (another program, minimising, a message box, a menu, another window of the frame) leaves the
  // typing as it is, to go on or be taken back with Esc. A save reads what is still being typed
  // first (commitTypedIn): false when the text is no date or time; the user was told, the text
  // stays in the box selected whole to be typed over or corrected, and the box has the focus.
  bool commitTyped();
  bool isTyping() const;
  // "31/12/2026", "31122026", "31/12/26", "31/12" (the year of shown). Invalid when no date;
  // *missingDay gets "31/02/2027" for a day that does not exist, stays empty for other text.
  static QDate parseTypedDate(const QString &text, const QDate &shown, QString *missingDay = nullptr);
  // "10:00", "10.00", "1000", "930", "10", "10:" (of `parts` parts, 2 or 3 with the seconds:
  // "1:10:05"), read from the hour, the parts not typed 0. Invalid when no time.
  static QTime parseTypedTime(const QString &text, int parts);

  QVariant boundValue() const override { return Value(); }
  // A null column unticks the tick box; without one the picker shows day zero (a date) or
  // midnight (a time). A text column is read as a date, else as a time of day.
  void setBoundValue(const QVariant &value) override;
  QString boundLiteral() const override;  // a short date as SqlDate, any other format as SqlTime
  void setEditMode(int mode) override;    // today, or now for a time picker
  QString typedText() const override;     // the text being typed, null when none

 signals:
  void Change();  // the value or the tick changed

 private:
  void applyFormat();
  QCheckBox *check_;
  QDateTimeEdit *edit_;
  int format_ = dtpShortDate;
  QString customFormat_;
  bool hasCheckBox_ = false;
};

// Reads what is still being typed in every date and time box of a window, as leaving each box
// does, before the window acts on what they hold: the toolbar's "Salva" and Ctrl+S run it before
// SaveRow, a window's own save button through connectSave. False at the first box whose text is
// refused: its message shown, the text kept there, the focus in it; false too, with nothing more
// said, for a box whose text was refused on being left by the click now being handled.
bool commitTypedIn(QWidget *window);

// Drops what is still being typed in every date and time box of a window, each showing its value
// again: the window is about to throw its record away ("Annulla"), and leaving a box would read it.
void cancelTypedIn(QWidget *window);

// A button that saves or acts on what its window holds ("Salva", "Ok"): its click runs `action`
// only once commitTypedIn has read the window's boxes. A mouse click takes the focus from a box
// first, which reads it as leaving does (a refused text: its message, the old value back); that
// refusal stops the click as well, without a second message.
//
//   connectSave(btnOk, this, [this] { btnOk_Click(); });
void connectSave(QAbstractButton *button, QObject *context, std::function<void()> action);

