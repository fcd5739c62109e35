#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace tavorn {

class Clock;

// Calls `refresh` every `interval` of `clock` for as long as `owner` lives:
// for views whose texts say how long ago something happened ("hace 20
// segundos"), which would otherwise keep their first words.
void refreshEvery(QObject *owner, Clock &clock, std::chrono::milliseconds interval, std::function<void()> refresh);

} // namespace tavorn
