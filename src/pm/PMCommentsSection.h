#pragma once

#include "platform/PostedCall.h"
#include "pm/PMCommentsSectionModel.h"

#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace tavorn {

class AppState;
class PMJobRow;

// The AI's comments on one page, for the details panel: each with the
// passage it quotes and "Hecho" / "Ignorar" to settle it, then the review
// of the page ("Revisar con Tavorn") or the review that runs. Outside text
// is shown as plain text; a comment's body can be selected and copied.
class PMCommentsSection final : public QWidget
{
    Q_OBJECT
public:
    PMCommentsSection(AppState &state, const QUuid &pageID, QWidget *parent = nullptr);

    const PMCommentsSectionModel &shown() const { return m_shown; }

private:
    void refresh();
    void build();
    QWidget *card(const PMCommentsSectionModel::Comment &comment, QWidget *parent);

    AppState &m_state;
    QUuid m_pageID;
    PostedCall m_refresh;
    PMCommentsSectionModel m_shown;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    PMJobRow *m_jobRow = nullptr;
};

} // namespace tavorn
