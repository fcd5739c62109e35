/*
 * Draws one comment thread from a model computed once in the constructor. ThreadViewModel decides
 * what each bubble holds, bubble() turns one into a widget, and the constructor stacks them with
 * the reply button at the end. The view keeps no link to the comments it was given, so a changed
 * thread, number or highlight needs a new view. Only the colours and fonts are looked up again
 * when painting.
 */
#include "design/ThreadView.h"

#include "editor/EditorWidgets.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr double dimmedOpacity = 0.6;

// The pin's number on an accent disc.
class PinBadge final : public QWidget
{
public:
    PinBadge(int number, QWidget *parent) : QWidget(parent), m_number(number)
    {
        setFixedSize(16, 16);
        setToolTip(ThreadViewModel::badgeHelp(number));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::accent));
        painter.drawEllipse(rect());
        painter.setPen(Theme::color(Theme::onAccent));
        painter.setFont(Theme::font(10, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

} // namespace

ThreadView::ThreadView(const FigmaComment &comment, const QList<FigmaComment> &replies, std::optional<int> number,
                       bool highlighted, const QDateTime &now, QWidget *parent)
    : QWidget(parent), m_model(ThreadViewModel::of(comment, replies, number, highlighted, now))
{
    auto *column = Box::column(this, 8, {10, 10, 10, 10});
    for (const ThreadViewModel::Bubble &shown : std::as_const(m_model.bubbles)) {
        // The widget already belongs to this view; the layouts below only position it.
        QWidget *drawn = bubble(shown);
        if (shown.indented) {
            // The row is made without a parent because addLayout takes ownership of it. Its 14
            // pixel left margin is the whole indent.
            auto *indent = Box::row(nullptr, Box::styleSpacing, {14, 0, 0, 0});
            indent->addWidget(drawn);
            column->addLayout(indent);
        } else {
            column->addWidget(drawn);
        }
    }
    auto *reply = new StyledButton(LinkButtonStyle(), u"Responder"_s, this);
    followTheme(reply, [reply] { reply->setFont(Theme::font(11)); });
    EditorWidgets::tint(reply, Theme::textMuted);
    reply->setToolTip(u"Responder a este comentario en Figma"_s);
    reply->setAccessibleName(u"Responder"_s);
    connect(reply, &StyledButton::clicked, this, &ThreadView::replyRequested);
    column->addWidget(reply, 0, Qt::AlignLeft);

    if (m_model.dimmed) {
        // The effect covers this widget with all its children, so the background, highlight and
        // reply button fade along with the text. The widget owns the effect once it is set.
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(dimmedOpacity);
        setGraphicsEffect(effect);
    }
}

QWidget *ThreadView::bubble(const ThreadViewModel::Bubble &shown)
{
    auto *box = new QWidget(this);
    auto *column = Box::column(box, 3);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    // The badge is optional: a thread without a number, and every bubble that has none, starts
    // directly with the handle.
    if (shown.badge)
        header->addWidget(new PinBadge(*shown.badge, box));
    auto *handle = makeLabel(shown.handle, {12, Theme::text, QFont::DemiBold}, box);
    header->addWidget(handle);
    header->addWidget(makeLabel(shown.age, LabelLook::caption(), box));
    if (shown.resolved)
        header->addWidget(makeLabel(u"resuelto"_s, {10, Theme::green}, box));
    header->addStretch();
    column->addLayout(header);

    auto *message = makeLabel(shown.message, {12, Theme::textBody}, box);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Its height comes from the width it gets, never from its own width.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A wrapped text is taller when narrower. With this flag the layout asks for the height at the
    // actual width, so long messages are not cut.
    policy.setHeightForWidth(true);
    message->setSizePolicy(policy);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(message);
    return box;
}

void ThreadView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::color(Theme::raised);
    // In a dimmed thread this multiplies with the effect's opacity: 0.6 × 0.6 leaves the
    // background at 0.36.
    fill.setAlphaF(0.6);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, fill);
    if (m_model.highlighted) {
        QPen outline(Theme::color(Theme::accent), 1.5);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        // The inset is half the 1.5 pixel pen, which keeps the stroke inside the widget: at a
        // width of 100 it is centred on 0.75 and 99.25 and covers 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }
}

} // namespace tavorn
