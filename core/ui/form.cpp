#include "form.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

#include "binders/binders.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace Ui {

Form::Form(QWidget *parent) : QWidget(parent) {}

Form::~Form() { WindowRegistry::instance().forget(this); }

void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  loadStep();
}

void Form::Activate() { activateStep(); }

void Form::activateStep() { ShowChildForm(this, false); }

QMdiSubWindow *Form::subWindow() const { return qobject_cast<QMdiSubWindow *>(parentWidget()); }

void Form::setVisible(bool visible) {
  if (visible && !loaded_) Load();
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

void Form::closeEvent(QCloseEvent *event) {
  // The close box must not drop what is being typed without asking.
  if (DAL::HasChanges(this) &&
      MsgBox(QStringLiteral("Le modifiche non salvate andranno perse. Chiudere comunque la finestra?"),
             Buttons::YesNo, windowTitle(), Icon::Question) != Answer::Yes) {
    event->ignore();
    return;
  }
  if (!queryUnload()) {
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
