/*
 * Draws aligned, optionally wrapped text from a line layout kept between calls. draw() hands flags
 * and texts outside the supported set to the painter; for the rest it asks isCurrent(), calls
 * shape() when the kept lines do not match, and places them by alignment inside a clip. The
 * rectangle's position is no part of that check, so text that only moves keeps its lines.
 */
#include "ui/style/ShapedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLine>

#include <cmath>

namespace tavorn {

namespace {

constexpr int supportedFlags = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextWordWrap;

// Where the painter would not draw it the same way from one layout: other
// flags, tabs, and texts with length variants.
bool drawnByPainter(int flags, const QString &text)
{
    return (flags & ~supportedFlags) != 0 || text.contains(u'\t') || text.contains(QChar(ushort(0x9c)));
}

} // namespace

bool ShapedText::isCurrent(const QPainter &painter, const QSizeF &size, int flags, const QString &text) const
{
    // A width only moves wrapped lines; a height only where the lines stop.
    return m_shaped && flags == m_flags && size == m_size && painter.layoutDirection() == m_direction && text == m_text
        && painter.font() == m_font;
}

void ShapedText::shape(const QPainter &painter, const QSizeF &size, int flags, const QString &text)
{
    m_text = text;
    m_font = painter.font();
    m_size = size;
    m_flags = flags;
    m_direction = painter.layoutDirection();
    m_shaped = true;

    QString laidOut = text;
    // QTextLayout breaks at a line separator, not at a newline; m_text keeps the caller's string
    // for isCurrent() to compare.
    laidOut.replace(u'\n', QChar::LineSeparator);
    m_layout.setText(laidOut);
    m_layout.setFont(m_font);
    QTextOption option;
    option.setTextDirection(m_direction);
    const bool wraps = flags & Qt::TextWordWrap;
    if (!wraps)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout.setTextOption(option);
    // Keeps the shaped glyphs past endLayout(), which would otherwise drop them.
    m_layout.setCacheEnabled(true);

    const qreal lineWidth = wraps ? std::max<qreal>(0, size.width()) : 0x01000000;
    const qreal leading = QFontMetricsF(m_font).leading();
    // Cancels the leading added before the first line: with leading 0.5, ascent 11.5 and descent
    // 3.2, the first line sits at 0 and ends at 14.7, the second sits at ceil(15.2) = 16.
    qreal height = -leading;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(lineWidth);
        height += leading;
        // Lines start on whole pixels.
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        // Unrounded, unlike QTextLine::height().
        height += line.ascent() + line.descent();
        // The line that reaches the bottom is kept and cut by the clip in draw(); later ones are
        // not laid out.
        if (height >= size.height())
            break;
    }
    m_layout.endLayout();
    m_height = height;
}

void ShapedText::draw(QPainter &painter, const QRectF &rect, int flags, const QString &text)
{
    if (drawnByPainter(flags, text)) {
        m_shaped = false;
        painter.drawText(rect, flags, text);
        return;
    }
    if (text.isEmpty())
        return;
    if (!isCurrent(painter, rect.size(), flags, text))
        shape(painter, rect.size(), flags, text);
    // Right-to-left swaps left and right here, unless the flags hold Qt::AlignAbsolute.
    const Qt::Alignment alignment = QStyle::visualAlignment(
        m_direction, Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
    qreal top = 0;
    if (alignment & Qt::AlignBottom)
        top = rect.height() - m_height;
    else if (alignment & Qt::AlignVCenter)
        top = (rect.height() - m_height) / 2;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        qreal left = 0;
        if (alignment & Qt::AlignRight)
            left = rect.width() - line.horizontalAdvance();
        else if (alignment & Qt::AlignHCenter)
            left = (rect.width() - line.horizontalAdvance()) / 2;
        line.draw(&painter, QPointF(rect.x() + left, rect.y() + top));
    }
    painter.restore();
}

} // namespace tavorn
