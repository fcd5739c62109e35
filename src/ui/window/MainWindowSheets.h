#pragma once

#include "model/PageSummary.h"

#include <QList>

namespace tavorn {

class AppState;
class MainView;
class SheetPresenter;

// Every sheet, confirmation and alert of the signed-in window, each bound to
// one property: one row each in the table of MainWindowSheets.cpp, attached
// in its order (new product, service connection, access for other AIs, AI
// settings, build, idea interview, request a change, document with AI, page
// search, delete confirmation, sign-out confirmation, error alert).
QList<SheetPresenter *> attachMainWindowSheets(MainView &view, AppState &state);

// The page search palette's answers: both close it; a chosen page is then
// opened, switching product first when it belongs to another one.
void pageSearchSelected(AppState &state, const PageSummary &page);
void pageSearchCancelled(AppState &state);

} // namespace tavorn
