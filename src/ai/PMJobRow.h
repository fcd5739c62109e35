#pragma once

#include "ai/PMJob.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace tavorn {

class AppState;
class Spinner;
class StyledButton;

// The visible AI job as a compact row: a spinner while it runs, its step or
// its error, what it has cost, "Parar" while it runs, "Abrir" for the page
// it produced and, after a failure on the screen that asked for it,
// "Reintentar".
class PMJobRow final : public QWidget
{
    Q_OBJECT
public:
    PMJobRow(AppState &state, const PMJob &job, std::function<void()> onOpen = {}, QWidget *parent = nullptr);

    void setJob(const PMJob &job);
    // On the screen that asked for the job: a failure offers "Reintentar"
    // when the job said how to ask again.
    void offerRetry();

    // "<0,01 $" for less than a cent, otherwise "1,50 $".
    static QString money(double dollars);
    // The step, or for a failed job its name and its error.
    static QString stepText(const PMJob &job);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void open();
    void stop();

    AppState &m_state;
    PMJob m_job;
    std::function<void()> m_onOpen;
    Spinner *m_spinner = nullptr;
    QLabel *m_step = nullptr;
    QLabel *m_cost = nullptr;
    StyledButton *m_stop = nullptr;
    StyledButton *m_open = nullptr;
    StyledButton *m_retry = nullptr;
    bool m_retryOffered = false;
};

} // namespace tavorn
