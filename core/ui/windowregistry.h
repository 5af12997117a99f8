#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>
#include <utility>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// What opens a window from the frame: a menu entry, by its control name, or a toolbar button, by
// its key. An entry and a button never share a step, even where their names match ("Desktop").
struct WindowOpener {
  enum class Source { MenuEntry, ToolbarButton };
  Source source = Source::MenuEntry;
  QString name;

  static WindowOpener menuEntry(const QString &name) { return {Source::MenuEntry, name}; }
  static WindowOpener toolbarButton(const QString &key) { return {Source::ToolbarButton, key}; }
  bool operator==(const WindowOpener &) const = default;
};

// Every window of the program by name: one instance each, created on first use by the factory
// its subsystem registered. Windows open other windows only through here, never by including
// their headers, so a window that is not built yet simply has no factory.
//
//   WindowRegistry::instance().registerWindow("Categorie", [] { return new Categorie; });
//   if (QWidget *w = WindowRegistry::instance().show("Categorie")) ...
//
// A window derived from Ui::Form gets the load, activation and unload steps: created (the
// constructor) is not yet loaded; loading runs its load step once; showing loads it first.
// Hidden by code (hide()), a window keeps its state; closed by the user or by close(), it is
// unloaded (unless it refuses) and the next use creates it again.
//
// A window that needs more than being shown when a menu entry or toolbar button opens it
// registers that step with its factory, one per opener; the frame runs it in place of showing
// the window. Ready-made steps are in ui/windowsteps.h, with worked examples.
class WindowRegistry : public QObject {
  Q_OBJECT
 public:
  enum class Kind {
    Child,     // shown inside the main frame
    TopLevel,  // a window of its own (dialogs, windows shown modally)
  };
  using Factory = std::function<QWidget *()>;
  // Opens the window of that name as its opener wants; rights are checked by open() and show().
  using OpenStep = std::function<void(const QString &window)>;
  using OpenSteps = QList<std::pair<WindowOpener, OpenStep>>;

  static WindowRegistry &instance();

  // Registering a name again replaces its factory, kind and steps.
  void registerWindow(const QString &name, Factory factory, Kind kind = Kind::Child, OpenSteps steps = {});
  void registerWindow(const QString &name, Factory factory, OpenSteps steps) {
    registerWindow(name, std::move(factory), Kind::Child, std::move(steps));
  }
  bool isRegistered(const QString &name) const;
  QStringList registeredNames() const;
  Kind kindOf(const QString &name) const;

  QWidget *existing(const QString &name) const;  // the instance, or nullptr when not created
  QWidget *create(const QString &name);          // creates on first use; no load step
  QWidget *load(const QString &name);            // created and loaded, not shown
  bool isLoaded(const QString &name) const;
  // What other windows use: the loaded window, or nullptr when it has no factory or the
  // current operator's menu rights shut it.
  QWidget *open(const QString &name);
  // open(), then shows it (inside the frame for a child window) and makes it the active one.
  QWidget *show(const QString &name);
  // open(), brings the window (its frame, for a child window) out of the minimized or maximized
  // state, then show(): what a toolbar button does.
  QWidget *showNormal(const QString &name);
  // The step the window registered for that opener; empty when it registered none.
  OpenStep openStep(const QString &name, const WindowOpener &opener) const;
  // open(), then shows it modally; returns when the window hides itself or is closed.
  // False when it could not be opened. A window of its own (TopLevel), shown by show() or
  // showModal(), opens owned by the frame and centred on it (on the screen while the frame is
  // hidden).
  bool showModal(const QString &name);
  // Unloads the window as if the user closed it; false when it refused.
  bool unload(const QString &name);
  QString nameOf(const QObject *window) const;  // empty when not a registered instance
  QStringList loadedNames(Kind kind) const;     // in order of creation

  // Menu rights: the check answers whether the current operator may open a window.
  void setAccessCheck(std::function<bool(const QString &)> check);
  bool isAllowed(const QString &name) const;

  // The frame's side. A child window shown while no frame exists is shown on its own.
  void setMdiArea(QMdiArea *area);
  QMdiArea *mdiArea() const;
  // Puts a child window into the frame, not shown, at the size the window was built with.
  QMdiSubWindow *adopt(QWidget *window);
  QWidget *activeChild() const;  // the frame's active child window, or nullptr
  // The control of a child window that had the keyboard last, or nullptr (also when it can no
  // longer take it: hidden, disabled, moved elsewhere): the window gives it back when it comes
  // forward again.
  QWidget *lastFocus(const QWidget *window) const;
  // Brings a window (its frame, for a child window) out of the minimized or maximized state.
  static void setNormal(QWidget *window);

  // Drops a window that unloads; true when it was a registered instance (which the caller
  // then deletes).
  bool forget(QObject *window);
  // Destroys every instance and forgets every registration: end of the run, tests.
  void reset();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  WindowRegistry() = default;
  void onSubWindowActivated(QMdiSubWindow *subWindow);
  void placeOverFrame(QWidget *window);
  void activate(QMdiSubWindow *subWindow);
  void followWindowInFront();
  void keepInside(QMdiSubWindow *frame);
  void noteFocus(QWidget *now);

  struct Entry {
    Factory factory;
    Kind kind = Kind::Child;
    OpenSteps steps;
    QPointer<QWidget> window;
    qint64 created = 0;
  };
  QHash<QString, Entry> entries_;
  qint64 creations_ = 0;
  std::function<bool(const QString &)> accessCheck_;
  QPointer<QMdiArea> mdi_;
  QPointer<QMdiSubWindow> lastActivated_;
  QHash<const QObject *, QPointer<QWidget>> lastFocus_;
  bool followingFocus_ = false;
  QPointer<QMdiSubWindow> framePassingFocus_;
};

namespace Ui {

namespace detail {
// How an argument travels to an operation called by name: a window as QObject *, as the
// operations declare their openers; anything else as itself.
template <class T>
using Passed = std::conditional_t<std::is_pointer_v<T> || std::is_null_pointer_v<T>, QObject *, T>;
}  // namespace detail

// Opens a record in another window by one of its operations ("ExtNew", "extDetail",
// "NewFromCronometro", ...), with the arguments typed as the operation declares them. Each such
// operation answers whether it did: a window holding a record being typed asks first, and on
// "No" keeps it as typed and comes forward as it is. The caller then leaves that window alone:
// no presets, no fields set, nothing shown. False too when the window lacks the operation.
//
//   QWidget *w = WindowRegistry::instance().open("Rapportini");
//   if (!w || !Ui::OpenRecord(w, "ExtNew", this, day, clientId, time)) return;
//   ... presets on w ...
template <class... Args>
[[nodiscard]] bool OpenRecord(QObject *window, const char *operation, const Args &...args) {
  if (!window) return false;
  bool opened = false;
  const bool called = QMetaObject::invokeMethod(
      window, operation, Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
      QArgument<detail::Passed<Args>>(QMetaType::fromType<detail::Passed<Args>>().name(),
                                      detail::Passed<Args>(args))...);
  return called && opened;
}

}  // namespace Ui
