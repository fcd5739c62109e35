#pragma once

#include "platform/PacedCall.h"
#include "platform/PostedCall.h"

#include <QUuid>
#include <QWidget>

#include <optional>

namespace tavorn {

class AppState;
class GrowingTextField;
class StyledButton;
class WorkshopChatList;

// The workshop's conversation: the messages, the steps under each reply,
// the step under way, the answer of the last "Guardar", and the field to
// write the next message or the button that stops the turn.
class WorkshopChatPane final : public QWidget
{
    Q_OBJECT
public:
    WorkshopChatPane(AppState &state, const QUuid &specID, QWidget *parent = nullptr);

    void setNote(const std::optional<QString> &note);
    const std::optional<QString> &note() const { return m_note; }
    // Sends the draft as the person's next message, when it may go.
    void send();
    WorkshopChatList *list() const { return m_list; }
    GrowingTextField *field() const { return m_field; }
    // Draws the conversation now. Changes draw it on the next turn of the
    // loop; a reply streaming in draws it at most once a frame.
    void refresh();

private:
    AppState &m_state;
    const QUuid m_specID;
    std::optional<QString> m_note;
    PostedCall m_refresh;
    PacedCall m_streamed;

    WorkshopChatList *m_list = nullptr;
    GrowingTextField *m_field = nullptr;
    StyledButton *m_stop = nullptr;
    StyledButton *m_send = nullptr;
};

} // namespace tavorn
