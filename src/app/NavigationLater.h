#pragma once

#include "app/AppScreen.h"

#include <QUuid>

namespace tavorn {

class AppState;

// Navigation asked for by a click, run on the next turn of the event loop.
// Changing the screen or the open page replaces the content panel's view,
// and with it the row, card or chip whose event handler is still running:
// a button that navigates goes through one of these rather than calling
// AppState directly.
void showLater(AppState &state, const AppScreen &screen);
// Opens the page, switching to its product first when needed.
void openLater(AppState &state, const QUuid &pageID);
// Shows the page of the product already selected.
void selectLater(AppState &state, const QUuid &pageID);

} // namespace tavorn
