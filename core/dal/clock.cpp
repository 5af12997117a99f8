/*
 * Returns the override's time while one is installed, otherwise the system's current local time.
 */
#include "clock.h"

namespace Clock {
namespace {
std::function<QDateTime()> &source() {
  static std::function<QDateTime()> s;
  return s;
}
}  // namespace

QDateTime now() { return source() ? source()() : QDateTime::currentDateTime(); }
void setOverride(std::function<QDateTime()> s) { source() = std::move(s); }

}  // namespace Clock
