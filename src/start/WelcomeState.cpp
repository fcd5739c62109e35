/*
 * Decides whether a user gets the welcome and remembers it under one settings key per user. Two
 * marks work together: a flag for this run, shared by all users, and the stored key, which lasts
 * between runs.
 */
#include "start/WelcomeState.h"

#include "app/AppState.h"
#include "platform/Uuid.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QString welcomeKey(const QUuid &userID)
{
    return u"welcome.hidden."_s + Uuid::lower(userID);
}

} // namespace

WelcomeState::WelcomeState(AppState &state) : QObject(&state), m_state(state)
{ }

void WelcomeState::showOnceFor(const QUuid &userID)
{
    const QString key = welcomeKey(userID);
    // Either mark is enough to stop it: a second user signing in during the same run does not get
    // the welcome, even with their own key unset.
    if (!m_welcomeShownThisRun && !m_state.defaults().boolean(key, false)) {
        setWelcomeShownThisRun(true);
        setShowingWelcome(true);
        m_state.defaults().setValue(key, true);
    }
}

bool WelcomeState::welcomeHidden() const
{
    const SupabaseClient *client = m_state.client();
    if (!client || !client->session())
        return false;
    return m_state.defaults().boolean(welcomeKey(client->session()->userID), false);
}

void WelcomeState::setWelcomeHidden(bool hidden)
{
    const SupabaseClient *client = m_state.client();
    if (!client || !client->session())
        return;
    m_state.defaults().setValue(welcomeKey(client->session()->userID), hidden);
}

void WelcomeState::finishWelcome()
{
    setShowingWelcome(false);
    setWelcomePreviewClosed(true);
}

} // namespace tavorn
