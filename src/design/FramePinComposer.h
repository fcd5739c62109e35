#pragma once

#include "design/FrameCommentField.h"
#include "design/FrameSendButton.h"

#include <QWidget>

class QLabel;

namespace tavorn {

class FrameDetailModel;
class StyledButton;

// The floating composer beside the point chosen for a new pinned comment:
// its text, "Cancelar" (which drops the point and stays in comment mode),
// "Comentar" and the last failure.
class FramePinComposer final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int width = 260;

    explicit FramePinComposer(FrameDetailModel &model, QWidget *parent = nullptr);

    void redraw();
    void focusText();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void send();

    FrameDetailModel &m_model;
    FrameCommentField m_text;
    StyledButton *m_cancel;
    FrameSendButton m_send;
    QLabel *m_error;
};

} // namespace tavorn
