#include "waiting.h"

namespace DAL {
namespace {

std::function<void(bool)> &onWaiting() {
  static auto *const fn = new std::function<void(bool)>;  // a connection may close at the process's end
  return *fn;
}

}  // namespace

void setOnWaiting(std::function<void(bool)> fn) { onWaiting() = std::move(fn); }

Waiting::Waiting() {
  if (onWaiting()) onWaiting()(true);
}

Waiting::~Waiting() {
  if (onWaiting()) onWaiting()(false);
}

}  // namespace DAL
