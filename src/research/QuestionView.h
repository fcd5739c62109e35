#pragma once

#include "platform/PostedCall.h"

#include "research/ConversationSheet.h"
#include "research/QuestionScreenModel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tavorn {

class AppState;

// The screen of one research question: what it decides and whom to talk
// to, the path of steps, the job, the conversations, the beliefs with their
// marks, Tavorn's note on the next step and, once answered, what was learned.
class QuestionView final : public QWidget
{
    Q_OBJECT
public:
    QuestionView(AppState &state, const QUuid &questionID, QWidget *parent = nullptr);

    const QuestionScreenModel &model() const { return m_model; }
    ConversationSheet *sheet() const { return m_sheet; }
    // Presents the conversation sheet: a new conversation, or the notes of one.
    void paste(const std::optional<QUuid> &conversationID);

private:
    void redraw();
    QWidget *build();
    QWidget *buildContent(QWidget *parent);
    QWidget *steps(QWidget *parent);
    QWidget *beliefs(QWidget *parent);
    QWidget *note(QWidget *parent);

    AppState &m_state;
    QUuid m_questionID;
    QuestionScreenModel m_model;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QScrollArea> m_scroll;
    QPointer<ConversationSheet> m_sheet;
    PostedCall m_redraw{this, [this] { redraw(); }};
    bool m_drawn = false;
};

} // namespace tavorn
