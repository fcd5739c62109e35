/*
 * Paints a diff straight onto the viewport, without a widget per line. setDiff parses the text and
 * finds the widest line, updateRanges turns the size of the content into scroll ranges, and
 * paintEvent works out from the scroll values which lines to draw. The ranges depend on the lines,
 * the font and the viewport's size, so a change of any of them must be followed by updateRanges.
 */
#include "workshop/WorkshopDiffView.h"

#include "ui/style/ThemeFollower.h"
#include "workshop/WorkshopLook.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int sidePadding = 8;
constexpr int endPadding = 8;

// A tab moves to the next multiple of 8: in "a\tb" it goes from column 1 to 8, and the "b" makes
// 9.
qsizetype columns(const QString &text)
{
    qsizetype column = 0;
    for (const QChar c : text)
        column = c == u'\t' ? (column / 8 + 1) * 8 : column + 1;
    return column;
}

} // namespace

WorkshopDiffView::WorkshopDiffView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(u"diffView"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    followTheme(this, [this] {
        viewport()->setFont(WorkshopLook::mono(11.5));
        // After the new font is set, since the line height and the character width are read from
        // it.
        updateRanges();
        viewport()->update();
    });
}

void WorkshopDiffView::setDiff(const QString &diff)
{
    m_lines = WorkshopDiffLines::lines(diff);
    m_widest = 0;
    for (const WorkshopDiffLines::Line &line : std::as_const(m_lines))
        m_widest = std::max(m_widest, columns(line.text));
    updateRanges();
    viewport()->update();
}

int WorkshopDiffView::lineHeight() const
{
    return viewport()->fontMetrics().lineSpacing();
}

void WorkshopDiffView::updateRanges()
{
    const int height = endPadding * 2 + int(m_lines.size()) * lineHeight();
    const int width = sidePadding * 2 + int(m_widest) * viewport()->fontMetrics().horizontalAdvance(u'0');
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(lineHeight());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void WorkshopDiffView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

void WorkshopDiffView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateRanges();
}

void WorkshopDiffView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setFont(viewport()->font());
    const int height = lineHeight();
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    const int ascent = viewport()->fontMetrics().ascent();
    const qsizetype first = std::max(0, (top - endPadding) / std::max(1, height));
    // The tint starts at the content's left edge, so it must span the whole content: a view 300
    // wide with a maximum of 200 needs 500 to reach the right edge when scrolled fully.
    const int fullWidth = std::max(viewport()->width(), horizontalScrollBar()->maximum() + viewport()->width());
    for (qsizetype i = first; i < m_lines.size(); ++i) {
        const int y = endPadding + int(i) * height - top;
        if (y > viewport()->height())
            break;
        const WorkshopDiffLines::Line &line = m_lines[i];
        QColor color = Theme::color(line.color);
        if (line.tinted) {
            QColor tint = color;
            tint.setAlphaF(0.08f);
            painter.fillRect(QRect(-left, y, fullWidth, height), tint);
        }
        painter.setPen(color);
        QString text = line.text;
        text.replace(u'\t', u"        "_s);
        // drawText takes the baseline, not the top, hence the ascent.
        painter.drawText(sidePadding - left, y + ascent, text);
    }
}

} // namespace tavorn
