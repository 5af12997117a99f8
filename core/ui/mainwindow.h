#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "ui/runstate.h"

class QAction;
class QMdiArea;
class QMenu;
class QTimer;

namespace Ui {
class Toolbar;
}

// The program's frame "Main": the menu of every command, the toolbar, the alert timer and the
// area holding the child windows. One instance for the run, created on first use; its load
// step runs once, when it is first shown or loaded.
class Main : public QMainWindow {
  Q_OBJECT
 public:
  static Main *instance();  // creates the frame on first use
  static Main *existing();  // nullptr when not created
  static void destroyInstance();
  ~Main() override;

  // Public flags, false when the frame is created.
  // The frame's flags, kept in the run state (see ui/runstate.h).
  inline static bool &ErrOnSave = RunState::instance().errOnSave;
  inline static bool &Cronometro_Attivo = RunState::instance().cronometroAttivo;
  inline static bool &ForzaAccesso = RunState::instance().forzaAccesso;

  // Installed by the alerts module: load today's reminders; the 60-second check.
  static void setAlertHandlers(std::function<void()> caricaPromemoria, std::function<void()> polling);

  Ui::Toolbar *Toolbar1() const { return toolbar_; }
  QMdiArea *mdiArea() const { return mdi_; }
  QTimer *Polling1() const { return polling_; }

  // A menu entry or top-level menu by its control name (exact), or nullptr.
  QAction *menuItem(const QString &name) const;
  QStringList menuItemNames() const;           // every entry and menu, in menu order
  QString caption(const QString &name) const;  // an entry's or menu's caption as shown; "-" for separators
  // Makes the menu control of that name invisible; false when no control has that name.
  bool hideMenuControl(const QString &name);
  // Whether the operator's menu rights let a window open: a window is shut when a hidden menu
  // entry (or an entry of a hidden menu) opens it.
  bool isWindowAllowed(const QString &window) const;
  // Enables each menu entry and toolbar button whose window is registered and allowed.
  void refreshCommands();

  QStringList preloadKeys() const;  // the preload list's keys, in order
  bool isLoaded() const { return loaded_; }
  void Load();  // the load step, unless it already ran

  // The program shows the desktop first and builds and loads the other preloaded windows, one
  // per turn of the event loop, once the frame has been painted; the reminders follow them.
  // Off (the default), the whole preload runs inside the load step.
  static void setPreloadAfterFirstPaint(bool on);
  // Builds and loads at once whatever the preload still has waiting (nothing when it finished).
  void finishPreload();
  bool isPreloadPending() const { return !pending_.isEmpty() || remindersPending_; }

  void setVisible(bool visible) override;

 public slots:
  void Toolbar1_ButtonClick(const QString &key);
  // "Esci": refused while a stopwatch runs; otherwise the end the close box gives.
  void Esci();

 protected:
  void closeEvent(QCloseEvent *event) override;
  bool event(QEvent *event) override;

 private:
  // Size, position and maximised state, per user through the settings store; the first start
  // fills the screen's available area.
  void restoreWindowGeometry();
  void saveWindowGeometry() const;
  bool geometryRestored_ = false;

  Main();
  void buildMenus();
  void runMenuItem(const QString &name);
  void fillWindowList();
  void preloadNext();
  void runReminders();
  // The end of the run for the close box and "Esci" alike: every loaded child window is closed,
  // once none refuses (its box first) and each has asked before it drops what is being typed;
  // false, the program going on with every window as it was, on a refusal or a "No".
  bool endRun();

  struct Preload {
    QString key;
    QString window;
  };
  Ui::Toolbar *toolbar_ = nullptr;
  QMdiArea *mdi_ = nullptr;
  QTimer *polling_ = nullptr;
  QMenu *windowList_ = nullptr;
  QHash<QString, QAction *> controls_;  // menu entries and top-level menus by name
  QStringList controlOrder_;
  QHash<QString, QString> topOf_;  // entry -> its top-level menu
  QList<Preload> preload_;
  QStringList pending_;  // preloaded windows still to build and load after the first paint
  bool remindersPending_ = false;
  bool waitingForPaint_ = false;
  bool loaded_ = false;
};
