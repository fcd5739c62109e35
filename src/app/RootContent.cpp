/*
 * Derives the root screen from the phase and sync status alone, keeping no state. The sync status
 * matters only while loading, so a sync that fails in a later phase never replaces the screen.
 */
#include "app/RootContent.h"

#include "app/LaunchArguments.h"
#include "start/WelcomeState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

RootContent RootContent::of(AppState::Phase phase, const SyncStatus &status)
{
    switch (phase) {
    case AppState::Phase::loading:
        if (status.type() == SyncStatus::Case::offline)
            return {Screen::firstDownloadFailed, u"Sin conexión"_s,
                    u"La primera vez en este ordenador, Tavorn necesita conexión para bajar tus páginas."_s};
        if (status.type() == SyncStatus::Case::failed)
            return {Screen::firstDownloadFailed, u"No se pudieron bajar tus páginas"_s, status.message()};
        return {Screen::progress, {}, {}};
    case AppState::Phase::signedOut:
        return {Screen::login, {}, {}};
    case AppState::Phase::needsProduct:
        return {Screen::firstProduct, {}, {}};
    case AppState::Phase::ready:
        return {Screen::main, {}, {}};
    }
    // Reached only with a value outside the enum; the default content is the progress screen.
    return {};
}

bool RootContent::showsWelcome(const AppState &state, bool testBuild, const QStringList &arguments)
{
    const AppState::Phase phase = state.phase();
    // A pending welcome waits through signing in and the first download, then shows over the
    // first-product or main screen.
    if (state.welcome().showingWelcome() && phase != AppState::Phase::signedOut && phase != AppState::Phase::loading)
        return true;
    // The preview doesn't look at the phase, so it can cover even the sign-in screen.
    return LaunchArguments::has(arguments, LaunchArguments::welcome, testBuild)
        && !state.welcome().welcomePreviewClosed();
}

} // namespace tavorn
