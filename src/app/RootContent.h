#pragma once

#include "app/AppState.h"

#include <QString>
#include <QStringList>

namespace tavorn {

// What the root view shows for a phase and the sync status of the first
// download.
struct RootContent
{
    enum class Screen { progress, firstDownloadFailed, login, firstProduct, main };

    Screen screen = Screen::progress;
    // Of the first-download failure screen.
    QString title;
    QString message;

    bool operator==(const RootContent &) const = default;

    static RootContent of(AppState::Phase phase, const SyncStatus &status);
    static RootContent of(const AppState &state) { return of(state.phase(), state.syncStatus()); }

    // Whether the welcome sheet covers the screen: after a sign-in, once the
    // phase has left the sign-in screen and the first download; in a test
    // build started with "--bienvenida", as a preview until it was closed.
    static bool showsWelcome(const AppState &state, bool testBuild, const QStringList &arguments);
};

} // namespace tavorn
