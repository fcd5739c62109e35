#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace tavorn {

class AppState;
class ClockTimer;

// What the review loop calls; the AI engine and the AI product manager
// provide them.
struct ReviewSteps
{
    std::function<bool()> claudeStatusKnown;
    std::function<QCoro::Task<void>()> refreshClaudeStatus;
    std::function<QCoro::Task<void>()> loadPMData;
    std::function<bool()> pmPaused;
    std::function<QCoro::Task<void>()> dailyInsightsIfNeeded;

    static ReviewSteps of(AppState &state);
};

// The main window's background review, bound to the selected product: it
// looks up Claude Code when nothing is known of it, loads the AI product
// manager's data, then every 1,800 s on the state's clock asks for the daily
// review unless the AI product manager is paused. Another product starts the
// sequence again; the old one stops at its next step.
class ReviewTimer final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds interval{1800};

    ReviewTimer(AppState &state, ReviewSteps steps, QObject *parent = nullptr);
    ~ReviewTimer() override;

    void start();
    void stop();
    bool isRunning() const { return m_running; }

private:
    QCoro::Task<void> begin(int generation);
    QCoro::Task<void> look(int generation);
    bool current(int generation) const { return m_running && generation == m_generation; }

    AppState &m_state;
    ReviewSteps m_steps;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_running = false;
    int m_generation = 0;
};

} // namespace tavorn
