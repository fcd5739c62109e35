#pragma once

#include "ui/style/ScrollingSheet.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QProgressBar;

namespace tavorn {

class AppState;
class ClockTimer;
class StyledButton;
class WrappedText;

// Shown before an AI action while the engine is not ready: installs Claude
// Code, opens its sign-in in the browser and looks at it every 4 seconds
// while on screen. Once Claude Code says it is signed in, the sheet closes
// and `onReady` runs, once; "Seguir sin PM" (or Escape, or closing the
// window) runs `onSkip` and closes it. It never runs both.
class EngineNeededSheet final : public ScrollingSheet
{
    Q_OBJECT
public:
    EngineNeededSheet(AppState &state, std::function<void()> onReady, std::function<void()> onSkip,
                      QWidget *parent = nullptr);
    ~EngineNeededSheet() override;

    // The sheet in a window-modal dialog over `window`, opened; the dialog
    // deletes itself once closed.
    static QDialog *present(QWidget *window, AppState &state, std::function<void()> onReady,
                            std::function<void()> onSkip);

    static constexpr std::chrono::seconds checkInterval{4};

    // Runs onSkip, then closes the sheet (what "Seguir sin PM" does).
    void skip();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class StepCircle;

    QWidget *header();
    QWidget *step(int number, const QString &title, QWidget *content, StepCircle **circle);
    QWidget *installContent();
    QWidget *actionBlock();
    QWidget *noPlanBox();
    QWidget *bottomBar();

    void refresh();
    void check();
    QCoro::Task<void> poll();
    void becameReady();

    AppState &m_state;
    std::function<void()> m_onReady;
    std::function<void()> m_onSkip;
    std::unique_ptr<ClockTimer> m_next;
    bool m_onScreen = false;
    bool m_checking = false;
    // Ready or skipped: nothing more runs.
    bool m_decided = false;

    StepCircle *m_installCircle = nullptr;
    StepCircle *m_signInCircle = nullptr;
    QProgressBar *m_bar = nullptr;
    WrappedText *m_installText = nullptr;
    bool m_showsProgress = false;
    WrappedText *m_signInText = nullptr;
    StyledButton *m_connect = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace tavorn
