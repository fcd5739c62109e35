/*
 * Builds the comment box and keeps it in step with the frame's model, which owns the text, the
 * reply target, the error and the sending flag. Typing and clicks go to the model, and redraw()
 * copies the model's state back into the widgets. Nothing here listens to the model's changed
 * signal, so the owner has to call redraw() after each change.
 */
#include "design/FrameComposer.h"

#include "design/FrameButtons.h"
#include "design/FrameDetailModel.h"
#include "platform/DetachedTask.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

QString FrameComposer::sendHelp()
{
    // NativeText spells the keys as the platform does, so the words in the tooltip differ between
    // systems.
    return u"Publicar en Figma (%1)"_s.arg(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText));
}

FrameComposer::FrameComposer(FrameDetailModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(u"composer"_s);
    auto *column = Box::column(this, 8, {16, 16, 16, 16});

    m_replyRow = new QWidget(this);
    auto *reply = Box::row(m_replyRow, 6);
    m_replying = themedLabel({}, 11, QFont::Normal, Theme::textMuted, m_replyRow);
    m_replying->setObjectName(u"replying"_s);
    reply->addWidget(m_replying);
    StyledButton *stopReplying = FrameButtons::link({}, u"xmark"_s, 9, QFont::Bold, Theme::textFaint,
                                                    u"Comentar el marco en vez de responder"_s, m_replyRow);
    stopReplying->setObjectName(u"stopReplying"_s);
    reply->addWidget(stopReplying);
    reply->addStretch(1);
    column->addWidget(m_replyRow);

    m_text = FrameCommentField::make(6, false, this);
    m_text.field->setObjectName(u"message"_s);
    column->addWidget(m_text.box);

    m_error = themedLabel({}, 11, QFont::Normal, Theme::red, this);
    m_error->setObjectName(u"error"_s);
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    auto *row = new QHBoxLayout;
    QLabel *caption = themedLabel(u"Sale en Figma a tu nombre"_s, 11, QFont::Normal, Theme::textFaint, this);
    caption->setWordWrap(true);
    row->addWidget(caption, 1);
    m_send = FrameSendButton::make(sendHelp(), this);
    m_send.button->setObjectName(u"send"_s);
    row->addWidget(m_send.button);
    column->addLayout(row);

    // redraw() writes the model's message back into this field. That can't loop, because
    // setMessage() returns without a signal when the text equals what it already holds.
    connect(m_text.field, &QPlainTextEdit::textChanged, this,
            [this] { m_model.setMessage(m_text.field->toPlainText()); });
    connect(m_text.field, &GrowingTextField::submitted, this, &FrameComposer::send);
    connect(m_send.button, &QAbstractButton::clicked, this, &FrameComposer::send);
    connect(stopReplying, &QAbstractButton::clicked, this, [this] { m_model.clearReply(); });
    redraw();
}

// Both the button and the field's submit key end here. The key doesn't depend on how the button is
// drawn, so canSend() is asked first and a blank message or a post under way starts no task. A
// failed post comes back through the model's error, not from here.
void FrameComposer::send()
{
    if (m_model.canSend())
        startDetached(this, m_model.send(), logFailure(u"el comentario del marco"_s));
}

void FrameComposer::redraw()
{
    const std::optional<FigmaComment> &replyTo = m_model.replyTo();
    m_replyRow->setVisible(replyTo.has_value());
    // Without a reply target the label keeps its old text, which doesn't show because its row is
    // hidden.
    if (replyTo)
        m_replying->setText(u"Respondiendo a "_s + replyTo->user.handle);
    m_text.show(m_model.message(), replyTo ? u"Escribe tu respuesta…"_s : u"Comenta este marco…"_s);
    m_error->setText(m_model.error().value_or(QString()));
    m_error->setVisible(m_model.error().has_value());
    m_send.show(replyTo ? u"Responder"_s : u"Comentar"_s, m_model.sending(), m_model.canSend());
}

// Draws a line one pixel high along the top edge, over the full width, to part the composer from
// what is above it.
void FrameComposer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), Theme::color(Theme::border));
}

} // namespace tavorn
