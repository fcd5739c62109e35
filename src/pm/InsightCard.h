#pragma once

#include "pm/PMInsightsCardModel.h"

#include <QWidget>

namespace tavorn {

class AppState;
class StyledButton;
class WrappedText;

// One insight in the carousel: its kind, the page it cites, whether it is
// new, the button that sends it to the board, and its title and reason as
// plain text in a column that scrolls when it does not fit.
class InsightCard final : public QWidget
{
    Q_OBJECT
public:
    InsightCard(AppState &state, const PMInsightsCardModel::Insight &insight, QWidget *parent = nullptr);

    const PMInsightsCardModel::Insight &insight() const { return m_insight; }
    StyledButton *codeLink() const { return m_codeLink; }
    StyledButton *boardButton() const { return m_board; }

    // An icon button: the symbol at 11 points semibold in the muted text
    // colour, in a 22 × 22 frame that takes clicks everywhere.
    static StyledButton *icon(const QString &symbol, const QString &help, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppState &m_state;
    PMInsightsCardModel::Insight m_insight;
    StyledButton *m_codeLink = nullptr;
    StyledButton *m_board = nullptr;
};

} // namespace tavorn
