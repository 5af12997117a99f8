#pragma once

#include <QString>
#include <QVariant>

// A data control that moves its own value for the binders: the record picker (help), the value
// list (Lookup) and the date picker (DTPicker). RecordToForm shows a column value through
// setBoundValue, FormToDictionary writes boundLiteral, SetFormEditMode calls setEditMode; plain
// Qt controls (text boxes, drop-down lists, tick boxes, buttons) are handled by the binders.
//
//   class Lookup : public QWidget, public BoundControl {
//     QVariant boundValue() const override;           // the text chosen, null when none
//     void setBoundValue(const QVariant &v) override;  // null empties it
//     void setEditMode(int mode) override;             // locked and empty, or editable
//   };
class BoundControl {
 public:
  virtual ~BoundControl() = default;

  // What the control holds as a column value; null when it holds nothing.
  virtual QVariant boundValue() const = 0;
  // Shows a column value (null for a null column). May throw when the control refuses it.
  virtual void setBoundValue(const QVariant &value) = 0;
  // The SQL literal of what it holds: NULL for nothing, else SqlValue of boundValue. Throws
  // DAL::ValueError for a value that cannot be written.
  virtual QString boundLiteral() const;
  // Mode 1 editable, any other mode locked; either way emptied (or preset) as a new record wants.
  virtual void setEditMode(int mode) = 0;
  // What the user is typing into it and has not settled yet (a date half typed), empty when
  // nothing: typing counts as a change even while the value it stands for is the one shown.
  virtual QString typedText() const { return {}; }

 protected:
  BoundControl() = default;
  BoundControl(const BoundControl &) = default;
  BoundControl &operator=(const BoundControl &) = default;
};
