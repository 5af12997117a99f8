#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QToolBar>

class QAction;

namespace Ui {

// The frame's toolbar "Toolbar1": picture buttons known by key ("Nuovo", "Modifica", "Annulla",
// "Salva", "Allega", "Cerca", then the buttons that open windows). The most recently created
// toolbar is the one the routines below act on; without one they do nothing.
class Toolbar : public QToolBar {
  Q_OBJECT
 public:
  explicit Toolbar(QWidget *parent = nullptr);
  ~Toolbar() override;

  static Toolbar *current();
  QAction *button(const QString &key) const;  // nullptr for an unknown key
  QStringList keys() const;                   // in toolbar order
  // The icon theme's name of a button's picture; empty when the theme lacks it and the program
  // draws it instead.
  QString iconName(const QString &key) const;
  // Enabled state of a button; unknown keys are off.
  bool isOn(const QString &key) const;
  void setOn(const QString &key, bool on);

 signals:
  void buttonClicked(const QString &key);
};

// The program's own icon, carried by its windows.
QIcon programIcon();
// Starts drawing the program's icon on a second processor, for programIcon() to take when first
// asked: at start-up the drawing is no longer in the way of the first window. Call it once the
// application object exists.
void drawProgramIconAhead();
// The same drawing at any size, for the desktop's icon theme.
QPixmap programIconPixmap(int size);
// The drawing as an image, which any thread may make.
QImage programIconImage(int size);

// Calls a window's operation by name (a Q_INVOKABLE method or slot without arguments, named as
// the record-window protocol names it: "NewRow", "EditRow", "SaveRow", "CancelEditRow",
// "RestoreButton", "Detail", ...). The call fails when the target is null, lacks the operation,
// the operation returns false (a bool result means "done"), or it throws; a database failure it
// lets escape is shown as the query error box.
bool CallByName(QObject *target, const char *operation);

}  // namespace Ui

// Sets "Nuovo", "Modifica", "Salva", "Annulla" and "Cerca": each flag true turns its button off.
void SetToolbarButtons(bool nuovoOff, bool modificaOff, bool salvaOff, bool annullaOff, bool cercaOff);

// Brings a child window forward in its normal state at the top left of the frame, puts the toolbar
// in browse state ("Nuovo" on, "Modifica" as canEdit, "Salva", "Annulla", "Cerca" and "Allega"
// off), or in edit state for a window still being edited (Ui::Form::isEditing), and gives the window
// the focus when it is visible.
void ShowChildForm(QWidget *window, bool canEdit);

// The record whose attachments "Allega" shows: its id and kind (0 activity, 1 case, 2 message).
// Id 0, a new record not saved yet, turns "Allega" off.
void AbilitaAllega(qint32 recordId, qint32 kind);
