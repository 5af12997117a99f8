#pragma once

#include <QtGlobal>

// When the user last pressed a key, anywhere in the program: what the program raises on its own
// (the alert timer's questions) waits until the keyboard has been quiet for a while, so that it
// never takes keys typed for something else.
//
//   Ui::watchKeyboard();                       // once: the frame does it
//   const qint64 quiet = Ui::keyboardQuietFor();
//   if (quiet >= 0 && quiet < kPause) ...      // typing: ask later
namespace Ui {

void watchKeyboard();  // an application-wide filter notes every key press; installed once
// How long since the last key press (program clock, in milliseconds); -1 when no key was pressed
// yet, or the clock has been set back since.
qint64 keyboardQuietFor();

}  // namespace Ui
