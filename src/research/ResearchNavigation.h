#pragma once

#include "app/AppScreen.h"

#include <QUuid>

namespace tavorn {

class AppState;

// Navigation from a button inside a research screen, run on the next turn of
// the event loop: the content panel deletes the screen, and the button with
// it, as soon as the screen changes.
void showLater(AppState &state, const AppScreen &screen);
void openLater(AppState &state, const QUuid &pageID);

} // namespace tavorn
