#pragma once

#include "design/FrameCommentField.h"
#include "design/FrameSendButton.h"

#include <QWidget>

class QLabel;

namespace tavorn {

class FrameDetailModel;
class StyledButton;

// The composer at the foot of the frame's comments: a comment on the whole
// frame, or a reply to the chosen thread, posted to Figma under the
// person's name with the send button or Ctrl+Return.
class FrameComposer final : public QWidget
{
    Q_OBJECT
public:
    explicit FrameComposer(FrameDetailModel &model, QWidget *parent = nullptr);

    void redraw();
    // "Publicar en Figma (Ctrl+Return)".
    static QString sendHelp();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void send();

    FrameDetailModel &m_model;
    QWidget *m_replyRow;
    QLabel *m_replying;
    FrameCommentField m_text;
    QLabel *m_error;
    FrameSendButton m_send;
};

} // namespace tavorn
