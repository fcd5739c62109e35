/*
 * Edits and posts the message of a pending pin while the model keeps the data: typing writes to
 * the model, and redraw copies message, sending state and error back into the widgets. The field's
 * submit signal and the send button share one path. Nothing here listens to the model, so the
 * owner has to call redraw after the model changes.
 */
#include "design/FramePinComposer.h"

#include "design/FrameButtons.h"
#include "design/FrameDetailModel.h"
#include "platform/DetachedTask.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

FramePinComposer::FramePinComposer(FrameDetailModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(u"pinComposer"_s);
    setFixedWidth(width);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    // An alpha of 102 out of 255 makes the shadow 40 % black.
    shadow->setColor(QColor(0, 0, 0, 102));
    setGraphicsEffect(shadow);

    auto *column = Box::column(this, 8, {10, 10, 10, 10});
    m_text = FrameCommentField::make(5, true, this);
    m_text.field->setObjectName(u"pinMessage"_s);
    column->addWidget(m_text.box);

    auto *row = new QHBoxLayout;
    m_cancel
        = FrameButtons::link(u"Cancelar"_s, {}, 12, QFont::Normal, Theme::textMuted, u"Quitar el punto (Esc)"_s, this);
    m_cancel->setObjectName(u"cancelPin"_s);
    row->addWidget(m_cancel);
    row->addStretch(1);
    m_send = FrameSendButton::make(u"Publicar en Figma en este punto"_s, this);
    m_send.button->setObjectName(u"sendPin"_s);
    row->addWidget(m_send.button);
    column->addLayout(row);

    m_error = themedLabel({}, 11, QFont::Normal, Theme::red, this);
    m_error->setObjectName(u"pinError"_s);
    // The width is fixed, so a long failure text has to grow downwards.
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    connect(m_text.field, &QPlainTextEdit::textChanged, this,
            [this] { m_model.setPinMessage(m_text.field->toPlainText()); });
    connect(m_text.field, &GrowingTextField::submitted, this, &FramePinComposer::send);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.cancelPin(); });
    connect(m_send.button, &QAbstractButton::clicked, this, &FramePinComposer::send);
    // Fills the widgets from the model at once, so a new composer starts with the message and
    // error already held there.
    redraw();
}

void FramePinComposer::send()
{
    // Submitting from the field does not pass through the button, so its disabled state cannot
    // stop it; this check does.
    if (m_model.canSendPin())
        startDetached(this, m_model.sendPin(), logFailure(u"el comentario en el punto"_s));
}

void FramePinComposer::redraw()
{
    m_text.show(m_model.pinMessage(), u"Comenta en este punto…"_s);
    m_send.show(u"Comentar"_s, m_model.sending(), m_model.canSendPin());
    m_error->setText(m_model.error().value_or(QString()));
    m_error->setVisible(m_model.error().has_value());
    // The error line comes and goes and the message may change the field's height, so the composer
    // is fitted to its content again; only the height can change.
    adjustSize();
}

void FramePinComposer::focusText()
{
    m_text.field->setFocus(Qt::OtherFocusReason);
}

void FramePinComposer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset of half a unit keeps the outline's outer edge within the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, Theme::color(Theme::raised));
    painter.setPen(QPen(Theme::color(Theme::borderStrong), 1));
    painter.drawPath(shape);
}

} // namespace tavorn
