/*
 * One function-local RunState; reset assigns a fresh default over it.
 */
#include "runstate.h"

RunState &RunState::instance() {
  static RunState state;
  return state;
}

void RunState::reset() { instance() = RunState(); }
