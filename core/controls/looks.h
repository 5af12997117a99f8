#pragma once

#include <QComboBox>

class QWidget;

// The two looks of a data control: editable (the system's window background) and locked (the
// system's button-face background). Bold is switched off in both.
namespace Looks {
void setEditableLook(QWidget *w, bool editable);
bool hasEditableLook(const QWidget *w);  // background is the window colour
}  // namespace Looks

// A combo box that can be locked: it stays readable and enabled, but neither typing nor
// picking changes it.
class LockableComboBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  bool isLocked() const { return locked_; }
  void setLocked(bool locked);
  void showPopup() override;

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;

 private:
  bool locked_ = false;
};
