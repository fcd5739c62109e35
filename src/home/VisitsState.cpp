#include "home/VisitsState.h"

#include "app/AppState.h"
#include "platform/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString notificationsKey = u"notificationsEnabled"_s;

} // namespace

VisitsState::VisitsState(AppState &state)
    : QObject(&state), m_state(state), m_notificationsEnabled(state.defaults().boolean(notificationsKey, true))
{ }

void VisitsState::setNotificationsEnabled(bool enabled)
{
    if (enabled == m_notificationsEnabled)
        return;
    m_notificationsEnabled = enabled;
    m_state.defaults().setValue(notificationsKey, enabled);
    Q_EMIT notificationsEnabledChanged();
}

} // namespace tavorn
