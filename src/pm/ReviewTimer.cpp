/*
 * Keeps a review going as a chain of coroutines: start() launches begin(), which prepares the data
 * and passes on to look(); look() asks for the review and arms the timer, whose timeout runs
 * look() again. start() and stop() both raise m_generation, and a coroutine that resumes with an
 * older number ends without arming the timer.
 */
#include "pm/ReviewTimer.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/DetachedTask.h"
#include "pm/PMState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString reviewFailed = u"la revisión del producto ha fallado"_s;

} // namespace

ReviewSteps ReviewSteps::of(AppState &state)
{
    ReviewSteps steps;
    // The functions hold a reference to the state, which must outlive them.
    steps.claudeStatusKnown = [&state] { return state.ai().claudeStatus().has_value(); };
    steps.refreshClaudeStatus = [&state] { return state.ai().refreshClaudeStatus(); };
    steps.loadPMData = [&state] { return state.pm().loadPMData(); };
    steps.pmPaused = [&state] { return state.pm().pmPaused(); };
    steps.dailyInsightsIfNeeded = [&state] { return state.pm().dailyInsightsIfNeeded(); };
    return steps;
}

ReviewTimer::ReviewTimer(AppState &state, ReviewSteps steps, QObject *parent)
    : QObject(parent), m_state(state), m_steps(std::move(steps)), m_timer(state.clock().createTimer())
{
    // Single-shot, so the interval counts from the end of a review and a slow one is not overtaken
    // by the next timeout.
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &ClockTimer::timeout, this,
            [this] { startDetached(this, look(m_generation), logFailure(reviewFailed)); });
    connect(&state, &AppState::selectedProductIDChanged, this, [this] {
        if (m_running)
            start();
    });
}

ReviewTimer::~ReviewTimer() = default;

void ReviewTimer::start()
{
    m_timer->stop();
    m_running = true;
    startDetached(this, begin(++m_generation), logFailure(reviewFailed));
}

void ReviewTimer::stop()
{
    m_timer->stop();
    m_running = false;
    ++m_generation;
}

QCoro::Task<void> ReviewTimer::begin(int generation)
{
    // The timer object can be destroyed while a step is awaited, so self is tested before any
    // member is used again.
    QPointer<ReviewTimer> self(this);
    try {
        if (!m_steps.claudeStatusKnown())
            co_await m_steps.refreshClaudeStatus();
        if (!self || !self->current(generation))
            co_return;
        co_await m_steps.loadPMData();
    } catch (...) {
        // The steps report their own failures.
    }
    // Also reached after a failed step, so one failure does not end the loop.
    if (self && self->current(generation))
        co_await self->look(generation);
}

QCoro::Task<void> ReviewTimer::look(int generation)
{
    QPointer<ReviewTimer> self(this);
    if (!current(generation))
        co_return;
    // A pause skips the review but still arms the timer below, so the end of the pause is noticed
    // at the next look.
    if (!m_steps.pmPaused()) {
        try {
            co_await m_steps.dailyInsightsIfNeeded();
        } catch (...) {
            // As above: failures stay inside the review.
        }
        if (!self || !self->current(generation))
            co_return;
    }
    self->m_timer->start(interval);
}

} // namespace tavorn
