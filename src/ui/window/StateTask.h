#pragma once

#include <QCoroTask>

#include <functional>

namespace tavorn {

class AppState;

// Starts an AppState action that nobody awaits (a click, a dialog button):
// it runs on the main thread while the state lives, and a failure it lets
// escape goes to the error alert instead of vanishing.
void startStateTask(AppState &state, std::function<QCoro::Task<void>(AppState &)> action);

} // namespace tavorn
