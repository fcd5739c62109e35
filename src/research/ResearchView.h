#pragma once

#include "platform/PostedCall.h"

#include "model/PageSummary.h"
#include "research/NewQuestionSheet.h"
#include "research/ResearchHomeModel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tavorn {

class AppState;

// The research home: what research is for, the running or failed AI job, a
// question suggested for an idea spec nothing backs yet, every question as a
// card, what has been learned, and a privacy reminder.
class ResearchView final : public QWidget
{
    Q_OBJECT
public:
    explicit ResearchView(AppState &state, QWidget *parent = nullptr);

    const ResearchHomeModel &model() const { return m_model; }
    // The sheet while it is shown.
    NewQuestionSheet *sheet() const { return m_sheet; }
    // Opens the new-question sheet for `suggested` (none for the person's own).
    void ask();
    void setSuggested(const std::optional<PageSummary> &spec) { m_suggested = spec; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    QWidget *buildBlocks();

    AppState &m_state;
    ResearchHomeModel m_model;
    std::optional<PageSummary> m_suggested;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_blocks;
    QPointer<NewQuestionSheet> m_sheet;
    PostedCall m_redraw{this, [this] { redraw(); }};
    bool m_drawn = false;
};

} // namespace tavorn
