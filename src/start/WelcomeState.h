#pragma once

#include "app/Observed.h"

#include <QObject>
#include <QUuid>

namespace tavorn {

class AppState;

// Whether the welcome is shown: once per user on this machine, brought up by
// the session's start. Owned by AppState and reached as `state.welcome()`.
class WelcomeState final : public QObject
{
    Q_OBJECT
public:
    explicit WelcomeState(AppState &state);

    TAVORN_OBSERVED(bool, showingWelcome, setShowingWelcome, false);
    TAVORN_OBSERVED(bool, welcomeShownThisRun, setWelcomeShownThisRun, false);
    TAVORN_OBSERVED(bool, welcomePreviewClosed, setWelcomePreviewClosed, false);

    // Shows the welcome unless this run showed it already or the user hid
    // it; marked at once, so quitting before it is finished does not bring
    // it back.
    void showOnceFor(const QUuid &userID);
    // The per-user setting "welcome.hidden.<user id>"; false and read-only
    // without a session.
    bool welcomeHidden() const;
    void setWelcomeHidden(bool hidden);
    void finishWelcome();

Q_SIGNALS:
    void showingWelcomeChanged();
    void welcomeShownThisRunChanged();
    void welcomePreviewClosedChanged();

private:
    AppState &m_state;
};

} // namespace tavorn
