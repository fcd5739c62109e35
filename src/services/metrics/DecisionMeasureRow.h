#pragma once

#include "platform/PostedCall.h"
#include "services/metrics/DecisionMeasureRowModel.h"

#include <QWidget>

class QLabel;

namespace tavorn {
class WrappedText;
}

namespace tavorn {

class AppState;
class ElidedLabel;
class StyledButton;

// One decision of the metrics screen that says how it will be measured: its
// code and title (which open the page), what was expected, the verdict the
// last check wrote, coloured by it, and the button that asks Tavorn to check
// it against today's figures. It reads the page again on every change.
class DecisionMeasureRow final : public QWidget
{
    Q_OBJECT
public:
    DecisionMeasureRow(AppState &state, const PageSummary &page, QWidget *parent = nullptr);

    const DecisionMeasureRowModel &shown() const { return m_shown; }
    // The colour a verdict is drawn in.
    static ColorPair verdictColor(DecisionMeasureRowModel::Verdict verdict);

    static constexpr int minimumTitleWidth = 40;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    // A cut title shows itself whole in its tool tip, above what it does.
    void refitTitleTip();

    AppState &m_state;
    PageSummary m_page;
    PostedCall m_refresh;
    DecisionMeasureRowModel m_shown;
    QLabel *m_code;
    StyledButton *m_title;
    WrappedText *m_goal;
    WrappedText *m_verdict;
    StyledButton *m_check;
};

} // namespace tavorn
