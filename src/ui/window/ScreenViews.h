#pragma once

#include "app/AppScreen.h"

#include <QUuid>

#include <optional>

class QWidget;

namespace tavorn {

class AppState;

// The views of the content panel, one entry per AppState::Screen case. The
// feature that builds a screen puts its view in place of the placeholder.
struct ScreenView
{
    QWidget *(*make)(AppState &state, const AppScreen &screen, QWidget *parent);
    // A new payload (another area, service, file…) builds the view afresh,
    // dropping its local state. A view not keyed follows the screen itself.
    bool keyedByPayload;
};

const ScreenView &screenView(AppScreen::Case screen);

// The page editor of an open page.
QWidget *makePageEditor(AppState &state, const QUuid &pageID, QWidget *parent);

// What the content panel shows: the open page, or else the screen.
struct PanelContent
{
    std::optional<QUuid> pageID;
    AppScreen screen;

    // Whether going from `shown` to `next` keeps the view on screen: the same
    // page, or the same screen case with the same payload when the case is
    // keyed by it.
    static bool sameView(const PanelContent &shown, const PanelContent &next);
};

// Whether the screen draws its own title bar; the panel gives a screen
// without one 30 points of room at the top. Only home can lack it, and only
// while the product has no pages.
bool screenHasHeader(const AppScreen &screen, bool productHasPages);

} // namespace tavorn
