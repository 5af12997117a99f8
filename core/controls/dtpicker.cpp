#include "dtpicker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

#include "controls/typingover.h"
#include "dal/clock.h"
#include "dal/literals.h"
#include "ui/msgbox.h"

namespace {
const QDate kDayZero(1899, 12, 30);

// Values are held on the UTC clock: a wall date and time exist there on every day, while local
// midnight does not exist on the clock-change day of zones that change at 00:00.
QDateTime wall(const QDate &d, const QTime &t) { return QDateTime(d, t, Qt::UTC); }
QDateTime wall(const QDateTime &dt) { return wall(dt.date(), dt.time()); }

// The date box of a date picker. The stock editor types into one section at a time and clamps
// the day to the month still shown, so month-end dates typed in full came out wrong. Here a digit
// starts a fresh entry of the whole date; it is read on Enter or when the box is left. Arrows,
// the wheel and the calendar pop-up keep working on the sections.
class DateBox : public QDateTimeEdit {
 public:
  explicit DateBox(QWidget *parent) : QDateTimeEdit(parent) {}

  bool wholeEntry = false;  // true for the date formats
  bool typing() const { return typing_; }

  // Reads the text typed. When it is no date the old value comes back and the reason is
  // returned (and, unless quiet, told to the user); empty when the box holds a date.
  QString commitTyped(bool quiet = false) {
    if (!typing_) return {};
    typing_ = false;
    const QString text = typed_;
    typed_.clear();
    QString missingDay;
    const QDate d = DTPicker::parseTypedDate(text, date(), &missingDay);
    QString reason;
    if (d.isValid() && d >= minimumDate() && d <= maximumDate())
      setDateTime(wall(d, time()));
    else if (!missingDay.isEmpty())
      reason = QStringLiteral("Il giorno %1 non esiste.").arg(missingDay);
    else
      reason = QStringLiteral("\"%1\" non è una data: scriverla come gg/mm/aaaa.").arg(text);
    lineEdit()->setText(textFromDateTime(dateTime()));
    if (!reason.isEmpty() && !quiet)
      Ui::MsgBox(reason, Ui::Buttons::Ok, QStringLiteral("Errore Immissione Data"), Ui::Icon::Critical);
    return reason;
  }

  void cancelTyped() {
    if (!typing_) return;
    typing_ = false;
    typed_.clear();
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

  void keyPressEvent(QKeyEvent *e) override {
    if (!wholeEntry || isReadOnly()) return QDateTimeEdit::keyPressEvent(e);
    const QString text = e->text();
    const bool dateChar = text.size() == 1 && (text[0].isDigit() || QStringLiteral("/-. ").contains(text[0]));
    if (dateChar && (typing_ || text[0].isDigit()) && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      if (!typing_) {
        typing_ = true;
        typed_.clear();
      }
      if (typed_.size() < 10) typed_ += text;
      showTyped();
      return;
    }
    if (typing_) {
      switch (e->key()) {
        case Qt::Key_Backspace:
          typed_.chop(1);
          showTyped();
          return;
        case Qt::Key_Escape: cancelTyped(); return;
        default:
          // Enter and any other key (arrows, …) first settle what was typed.
          if (!commitTyped().isEmpty()) return;
          break;
      }
    }
    QDateTimeEdit::keyPressEvent(e);
  }

  void focusOutEvent(QFocusEvent *e) override {
    commitTyped();
    QDateTimeEdit::focusOutEvent(e);
  }

 private:
  void showTyped() {
    // Unheard by the stock editor, which would put its value back when the cursor changes section.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(typed_);
    lineEdit()->setCursorPosition(typed_.size());
  }
  bool typing_ = false;
  QString typed_;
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
  typeOverSections(edit_);  // time boxes; date boxes take a whole typed date
  layout->addWidget(check_);
  layout->addWidget(edit_, 1);
  setFocusProxy(edit_);
  connect(check_, &QCheckBox::toggled, this, [this](bool on) {
    edit_->setEnabled(on);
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
  static_cast<DateBox *>(edit_)->wholeEntry = isDate;
}

bool DTPicker::commitTyped() { return static_cast<DateBox *>(edit_)->commitTyped().isEmpty(); }
bool DTPicker::isTyping() const { return static_cast<DateBox *>(edit_)->typing(); }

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
  // A date typed and not yet read counts: a toolbar click does not take the focus from the box.
  static_cast<DateBox *>(edit_)->commitTyped(true);
  if (!isChecked()) return QVariant();
  return edit_->dateTime();
}

QDateTime DTPicker::dateTime() const {
  static_cast<DateBox *>(edit_)->commitTyped(true);
  return edit_->dateTime();
}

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
  const QString reason = static_cast<DateBox *>(edit_)->commitTyped(true);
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
