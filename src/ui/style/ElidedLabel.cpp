#include "ui/style/ElidedLabel.h"

#include "ui/style/PlainToolTip.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <utility>

namespace tavorn {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    // Views pass their text again on every change of the state: the same
    // text neither cuts again nor asks the layout again.
    if (text == m_full)
        return;
    m_full = text;
    m_fullWidth.reset();
    refit();
    updateGeometry();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    refit();
}

int ElidedLabel::fullWidth() const
{
    if (!m_fullWidth)
        m_fullWidth = fontMetrics().horizontalAdvance(m_full) + 1;
    return *m_fullWidth;
}

QSize ElidedLabel::sizeHint() const
{
    return {fullWidth(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_fullWidth.reset();
        refit();
    }
}

bool ElidedLabel::drawsPlainLine() const
{
    return textFormat() == Qt::PlainText && !wordWrap() && frameWidth() == 0 && margin() == 0 && indent() <= 0
        && !buddy() && focusPolicy() == Qt::NoFocus
        && !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
        && !text().isRightToLeft() && !text().contains(u'\t') && !text().contains(u'\n')
        && !text().contains(QChar::LineSeparator) && !font().underline() && !font().strikeOut() && !font().overline();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!drawsPlainLine()) {
        QLabel::paintEvent(event);
        return;
    }
    // What the style's drawItemText does for a plain label, from kept lines.
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    m_shaped.draw(painter, QRectF(contentsRect()), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                  text());
}

bool ElidedLabel::fitsWhole() const
{
    // The rounded advance plus one is more than the unrounded width that
    // cutting compares: what passes here is never cut. A text with length
    // variants ("\x9c") is left to the cutting, which picks among them.
    return fullWidth() <= width() && !m_full.contains(QChar(0x9c));
}

void ElidedLabel::refit()
{
    // Shaping the text again to cut it is the dearest part of a change, and
    // most texts fit.
    const QString shown = fitsWhole() ? m_full : fontMetrics().elidedText(m_full, m_mode, qMax(0, width()));
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_full ? QString() : plainToolTip(m_full));
    if (std::exchange(m_elided, shown != m_full) != m_elided)
        Q_EMIT elidedChanged(m_elided);
}

} // namespace tavorn
