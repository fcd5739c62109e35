#pragma once

#include "start/WelcomeStep.h"

#include <QPointer>
#include <QWidget>

class QAbstractAnimation;
class QCheckBox;
class QHBoxLayout;

namespace tavorn {

class AppState;
class StyledButton;

// The first-run welcome: four pages that say what Tavorn is for, moved
// through with the dots, "Atrás" and "Siguiente", closed with "Saltar" (the
// first page, also Escape) or "Empezar" (the last). The checkbox writes the
// user's "No volver a mostrar" at once.
class WelcomeView final : public QWidget
{
    Q_OBJECT
public:
    WelcomeView(AppState &state, int initialStep = 0, QWidget *parent = nullptr);

    int step() const { return m_step; }
    int stepCount() const { return int(m_steps.size()); }
    // Shows the page at `index`: the leaving page slides out towards the
    // leading edge and the new one comes in from the trailing edge, both
    // fading, in a quarter of a second.
    void go(int index);
    bool isAnimating() const;

    // The start index of a welcome opened by this process.
    static int launchStep();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *page(const WelcomeStep &step);
    QWidget *rowIcon(const WelcomeStep::Row &row, QWidget *parent);
    QWidget *footer();
    int tallestPage();
    void refreshFooter();
    // Ends a running transition at once: the page that was leaving goes.
    void finishTransition();
    QRect pageRect(QWidget *page) const;
    void pressedEscape();
    void pressedReturn();

    AppState &m_state;
    QList<WelcomeStep> m_steps;
    int m_step;
    QWidget *m_pageArea;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_leaving;
    QPointer<QAbstractAnimation> m_animation;
    QCheckBox *m_hidden;
    QList<QWidget *> m_dots;
    StyledButton *m_back;
    StyledButton *m_forward;
};

} // namespace tavorn
