#pragma once

#include <QCoroTask>

namespace tavorn {

class AppState;

// Starts an AppState action that nobody awaits (a click, a dialog button, a
// link): a failure it lets escape becomes the state's errorMessage, the alert
// the window shows, instead of vanishing. Pass the running task:
// `startStateTask(state, state.sync())`.
void startStateTask(AppState &state, QCoro::Task<void> task);

} // namespace tavorn
