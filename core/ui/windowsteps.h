#pragma once

#include <QList>
#include <QMetaObject>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <tuple>
#include <type_traits>

#include "ui/windowregistry.h"

// Ready-made steps for the menu entries and toolbar buttons that open a window, so that each
// one is a line of the window's registration. A step opens the window one way (show, showNormal,
// open) and then runs what follows on it, in order (set a public property, call an operation by
// name); when the window cannot be opened (no factory, menu rights), nothing follows.
//
// The activity list: its menu entry plans for today and puts the full layout back; its toolbar
// button only puts the layout back. The time-report window: both clear the flag that other
// windows set when they open it in short mode.
//
//   using namespace WindowSteps;
//   WindowRegistry::instance().registerWindow(
//       "Attivita", [] { return new Attivita; },
//       {{WindowOpener::menuEntry("ListaAttività"),
//         show(set("extData_Pianificata", [] { return QDateTime(Clock::today(), QTime(0, 0)); }),
//              set("extOra_Pianificata", QDateTime(QDate(1899, 12, 30), QTime(0, 0))),
//              call("Restore_Object_Position"))},
//        {WindowOpener::toolbarButton("attività"), showNormal(call("Restore_Object_Position"))}});
//   WindowRegistry::instance().registerWindow(
//       "Rapportini", [] { return new Rapportini; },
//       {{WindowOpener::menuEntry("InserimentoRapportino"),
//         show(set("OpenFromScadenze", false), call("Restore_Object_Position"))},
//        {WindowOpener::toolbarButton("Rapportini"),
//         showNormal(set("OpenFromScadenze", false), call("Restore_Object_Position"))}});
//
// Others: open(call("Emetti_Fattura")) runs an operation on a window left hidden;
// open(call("MostraAllegati", [] { return AllegaId(); }, [] { return AllegaTipo(); })) passes
// values read when the button is pressed; moveToTopThenShow() shows a window at the frame's top.
// An opener without a registered step shows the window (a toolbar button: in its normal state).
// Inside a window's own members, where show() and open() are the window's, qualify them
// (WindowSteps::show).
namespace WindowSteps {

using Step = WindowRegistry::OpenStep;
// What follows the opening, on the opened window.
using Then = std::function<void(QWidget *)>;

namespace detail {

Step show(QList<Then> then);
Step showNormal(QList<Then> then);
Step open(QList<Then> then);

// A value given as is, or read at each opening when given as a function without arguments.
template <class V>
auto valueOf(const V &v) {
  if constexpr (std::is_invocable_v<const V &>)
    return v();
  else
    return v;
}

// Text is passed to operations as QString, whatever the caller wrote.
template <class V>
auto argumentOf(const V &v) {
  using R = std::decay_t<decltype(valueOf(v))>;
  if constexpr (std::is_convertible_v<R, const char *>)
    return QString::fromUtf8(valueOf(v));
  else
    return valueOf(v);
}

}  // namespace detail

// Shows the window (inside the frame for a child window), then what follows.
template <class... T>
Step show(T... then) {
  return detail::show({Then(std::move(then))...});
}

// Shows the window in its normal state (out of minimized or maximized), then what follows.
template <class... T>
Step showNormal(T... then) {
  return detail::showNormal({Then(std::move(then))...});
}

// Opens the window without showing it, then what follows.
template <class... T>
Step open(T... then) {
  return detail::open({Then(std::move(then))...});
}

// Opens the window, moves it (its frame, for a child window) to the top of the frame, then shows it.
Step moveToTopThenShow();

// Sets a public property: a value, or a function read at each opening.
template <class V>
Then set(const char *property, V value) {
  return [name = QByteArray(property), value](QWidget *w) {
    w->setProperty(name.constData(), QVariant::fromValue(detail::argumentOf(value)));
  };
}

// Calls an operation by name: without arguments as the record-window protocol does
// (Ui::CallByName), otherwise with the arguments given (values, or functions read at each
// opening), typed as the operation declares them (text as QString).
Then call(const char *operation);
template <class A, class... More>
Then call(const char *operation, A first, More... more) {
  return [name = QByteArray(operation), first, more...](QWidget *w) {
    const auto values = std::make_tuple(detail::argumentOf(first), detail::argumentOf(more)...);
    std::apply(
        [&](const auto &...v) {
          QMetaObject::invokeMethod(w, name.constData(), Qt::DirectConnection,
                                    QArgument<std::decay_t<decltype(v)>>(
                                        QMetaType::fromType<std::decay_t<decltype(v)>>().name(), v)...);
        },
        values);
  };
}

}  // namespace WindowSteps
