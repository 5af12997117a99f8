/*
 * Sets a data control's editable or locked look by changing only its Base colour, taken from the
 * application's palette, and tells the two apart by comparing that colour back. LockableComboBox
 * blocks keys, the wheel and the popup while locked.
 */
#include "looks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

namespace Looks {

void setEditableLook(QWidget *w, bool editable) {
  if (!w) return;
  QPalette p = w->palette();
  const QPalette app = QApplication::palette(w);
  const QColor bg =
      editable ? app.color(QPalette::Active, QPalette::Base) : app.color(QPalette::Active, QPalette::Button);
  // Only the Active and Inactive groups are set, so a disabled control keeps its palette's own
  // Disabled colour.
  for (auto group : {QPalette::Active, QPalette::Inactive}) p.setColor(group, QPalette::Base, bg);
  w->setPalette(p);
  QFont f = w->font();
  if (f.bold()) {
    f.setBold(false);
    w->setFont(f);
  }
}

// Reads as editable whenever Base equals the application's Base, so a style whose Button and Base
// colours match reads a locked control as editable too.
bool hasEditableLook(const QWidget *w) {
  return w && w->palette().color(QPalette::Active, QPalette::Base) ==
                  QApplication::palette(w).color(QPalette::Active, QPalette::Base);
}

}  // namespace Looks

void LockableComboBox::setLocked(bool locked) {
  locked_ = locked;
  if (QLineEdit *e = lineEdit()) e->setReadOnly(locked);
}

void LockableComboBox::showPopup() {
  if (!locked_) QComboBox::showPopup();
}

void LockableComboBox::keyPressEvent(QKeyEvent *e) {
  // Tab and Backtab still pass, so focus can leave a locked box.
  if (locked_ && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
    // Copying the text stays possible; nothing else reaches the box.
    if (e->matches(QKeySequence::Copy) && lineEdit()) lineEdit()->copy();
    e->accept();
    return;
  }
  QComboBox::keyPressEvent(e);
}

void LockableComboBox::wheelEvent(QWheelEvent *e) {
  if (locked_) {
    // An ignored wheel event goes on to the parent, so a scrolling form keeps scrolling over a
    // locked box.
    e->ignore();
    return;
  }
  QComboBox::wheelEvent(e);
}
