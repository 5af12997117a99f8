#include "dtpicker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>

#include "controls/typingover.h"
#include "dal/clock.h"
#include "dal/literals.h"

namespace {
const QDate kDayZero(1899, 12, 30);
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
  edit_ = new QDateTimeEdit(this);
  edit_->setObjectName(QStringLiteral("Valore"));
  edit_->setMinimumDateTime(QDateTime(QDate(1753, 1, 1), QTime(0, 0)));
  edit_->setDateTime(QDateTime(Clock::today(), QTime(0, 0)));
  typeOverSections(edit_);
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
  edit_->setCalendarPopup(format_ == dtpShortDate || format_ == dtpLongDate);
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
  return edit_->dateTime();
}

QDateTime DTPicker::dateTime() const { return edit_->dateTime(); }

void DTPicker::setValue(const QVariant &value) {
  if (value.isNull() || !value.isValid()) {
    setChecked(false);
    return;
  }
  QDateTime dt;
  switch (value.typeId()) {
    case QMetaType::QDate: dt = QDateTime(value.toDate(), QTime(0, 0)); break;
    case QMetaType::QTime: dt = QDateTime(kDayZero, value.toTime()); break;
    default: dt = value.toDateTime(); break;
  }
  if (!dt.isValid()) return;
  edit_->setDateTime(dt);
  setChecked(true);
}

void DTPicker::setBoundValue(const QVariant &value) {
  if (value.isNull() || !value.isValid()) {
    if (hasCheckBox_)
      setChecked(false);
    else
      setValue(QDateTime(kDayZero, QTime(0, 0)));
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
  const QVariant value = Value();
  if (value.isNull()) return QStringLiteral("NULL");
  if (format_ == dtpShortDate) return DAL::SqlDate(value.toDateTime());
  return DAL::SqlTime(value.toDateTime().time());
}

void DTPicker::setEditMode(int mode) {
  setEnabled(mode == 1);
  if (format_ == dtpTime)
    setValue(QDateTime(kDayZero, Clock::now().time()));
  else
    setValue(QDateTime(Clock::today(), QTime(0, 0)));
}
