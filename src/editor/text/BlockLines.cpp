/*
 * Breaks a block's text into lines at the given width and stacks them by the format's line height,
 * measuring y from the top of the text: the top margin counts in the returned height but not in
 * the line positions.
 */
#include "editor/text/BlockLines.h"

namespace tavorn {

qreal BlockLines::layOut(QTextLayout &layout, const QTextBlockFormat &format, qreal width)
{
    const qreal left = format.leftMargin();
    const qreal indent = format.textIndent();
    const qreal available = qMax<qreal>(1, width - left - format.rightMargin());
    const auto type = QTextBlockFormat::LineHeightTypes(format.lineHeightType());
    const qreal value = format.lineHeight();
    qreal y = 0;
    layout.beginLayout();
    for (bool first = true;; first = false) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        const qreal shift = first ? indent : 0;
        // Qt needs a usable width even when margins and indent eat up the whole block, hence the
        // minimum of 1.
        line.setLineWidth(qMax<qreal>(1, available - shift));
        const qreal natural = line.height();
        qreal advance = natural;
        qreal offset = 0;
        switch (type) {
        case QTextBlockFormat::FixedHeight:
            advance = value;
            // Puts the baseline four fifths down the fixed height: for 20 and an ascent of 12, the
            // line moves down 4 and its baseline lies at 16.
            offset = value * 4 / 5 - line.ascent();
            break;
        case QTextBlockFormat::MinimumHeight:
            advance = qMax(natural, value);
            // The extra height goes above the text, whereas LineDistanceHeight leaves it below.
            offset = advance - natural;
            break;
        case QTextBlockFormat::LineDistanceHeight:
            advance = natural + value;
            break;
        default:
            break;
        }
        line.setPosition(QPointF(left + shift, y + offset));
        y += advance;
    }
    layout.endLayout();
    layout.setPosition(QPointF(0, 0));
    return format.topMargin() + y + format.bottomMargin();
}

} // namespace tavorn
