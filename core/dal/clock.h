#pragma once

#include <QDateTime>
#include <functional>

// The program's clock. Everything that asks for "now" (SQL Date()/Now(), timers' checks,
// expiry dates) goes through it, so tests can move time.
namespace Clock {

QDateTime now();
inline QDate today() { return now().date(); }
void setOverride(std::function<QDateTime()> source);  // empty function: back to the system clock

}  // namespace Clock
