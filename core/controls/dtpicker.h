#pragma once

#include <QDateTime>
#include <QVariant>
#include <QWidget>

#include "binders/boundcontrol.h"

class QCheckBox;
class QDateTimeEdit;

// The date or time picker of the record windows. Its format says what it holds and how the
// binders write it: a short date is written as a date, every other format as a time of day.
// With a tick box (CheckBox true) the user can leave it without a value: Value() is then null
// and the binders write NULL.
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

  // Null when the tick box is shown and left unticked, else the date-time shown.
  QVariant Value() const;
  // A null value unticks the tick box (without one the picker keeps what it shows); a QDate,
  // QTime or QDateTime sets the picker and ticks it.
  void setValue(const QVariant &value);
  QDateTime dateTime() const;  // what the picker shows, ticked or not
  QDate date() const { return dateTime().date(); }
  QTime time() const { return dateTime().time(); }

  QDateTimeEdit *editor() const { return edit_; }

  // A date typed in full into a date box is read when the box is left or on Enter. Windows that
  // act before that (a toolbar "Salva") call commitTyped first; false: the text was no date, the
  // user was told and the old value is back.
  bool commitTyped();
  bool isTyping() const;
  // "31/12/2026", "31122026", "31/12/26", "31/12" (the year of shown). Invalid when no date;
  // *missingDay gets "31/02/2027" for a day that does not exist, stays empty for other text.
  static QDate parseTypedDate(const QString &text, const QDate &shown, QString *missingDay = nullptr);

  QVariant boundValue() const override { return Value(); }
  // A null column unticks the tick box; without one the picker shows day zero (a date) or
  // midnight (a time). A text column is read as a date, else as a time of day.
  void setBoundValue(const QVariant &value) override;
  QString boundLiteral() const override;  // a short date as SqlDate, any other format as SqlTime
  void setEditMode(int mode) override;    // today, or now for a time picker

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
