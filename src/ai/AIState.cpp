#include "ai/AIState.h"

#include "app/AppState.h"

namespace tavorn {

AIState::AIState(AppState &state)
    : QObject(&state), m_state(state), m_claudeUsage(ClaudeUsage::saved(state.defaults()))
{
}

void AIState::setClaudeUsage(const std::optional<ClaudeUsage> &usage)
{
    if (usage == m_claudeUsage)
        return;
    m_claudeUsage = usage;
    ClaudeUsage::setSaved(m_state.defaults(), m_claudeUsage);
    Q_EMIT claudeUsageChanged();
}

} // namespace tavorn
