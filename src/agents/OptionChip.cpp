/*
 * Draws a two-state capsule and keeps its state in `m_on`, not in the button's own checked flag. A
 * click goes through `setOn`, which refreshes the help, the accessible description and the
 * picture, and then emits `flipped`.
 */
#include "agents/OptionChip.h"

#include "agents/DocumentRequest.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int chipHeight = 22;
constexpr int sideMargin = 8;
constexpr int gap = 4;

QFont chipFont()
{
    return Theme::font(11, QFont::Medium);
}

} // namespace

OptionChip::OptionChip(const QString &title, QWidget *parent) : QAbstractButton(parent)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The state changes before the signal goes out, so a listener that calls `isOn` reads the new
    // value. `setOn` alone emits nothing, so code can set the chip without triggering its
    // listeners.
    connect(this, &QAbstractButton::clicked, this, [this] {
        setOn(!m_on);
        Q_EMIT flipped(m_on);
    });
    setToolTip(DocumentRequest::chipToolTip(title, m_on));
}

void OptionChip::setOn(bool on)
{
    m_on = on;
    setToolTip(DocumentRequest::chipToolTip(text(), on));
    setAccessibleDescription(on ? u"Activado"_s : u"Desactivado"_s);
    update();
}

QSize OptionChip::sizeHint() const
{
    const QFontMetrics metrics(chipFont());
    // Must add up the same parts that `paintEvent` lays out: with a 9-pixel symbol and a 50-pixel
    // title, 16 + 9 + 4 + 50 = 79.
    return {sideMargin * 2 + Theme::s(9) + gap + metrics.horizontalAdvance(text()), chipHeight};
}

void OptionChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline inside the widget: a height of 22 gives a
    // capsule of 21 and a radius of 10.5.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    QColor fill = Theme::color(m_on ? Theme::accent : Theme::raised);
    if (m_on)
        fill.setAlphaF(0.13f);
    QColor line = Theme::color(m_on ? Theme::accent : Theme::border);
    if (m_on)
        line.setAlphaF(0.35f);
    painter.setPen(QPen(line, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, radius, radius);

    const QColor ink = Theme::color(m_on ? Theme::accent : Theme::textMuted);
    const int symbol = Theme::s(9);
    const QRectF symbolRect(sideMargin, (height() - symbol) / 2.0, symbol, symbol);
    Symbols::paint(painter, symbolRect, m_on ? u"checkmark" : u"plus", ink);
    painter.setFont(chipFont());
    painter.setPen(ink);
    painter.drawText(QRectF(symbolRect.right() + gap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        QColor focus = Theme::color(Theme::accent);
        painter.setPen(QPen(focus, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(capsule.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

} // namespace tavorn
