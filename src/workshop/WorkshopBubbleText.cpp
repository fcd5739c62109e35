/*
 * Measures and paints a bubble's rich text from m_document, a copy of the label's HTML made in the
 * constructor. Size questions go through measure to layOut, which lays the document out again only
 * when the width differs from the last one and fills m_measure on the way. paintEvent draws that
 * same layout, and a font change marks it stale by setting m_laidOutWidth to -1.
 */
#include "workshop/WorkshopBubbleText.h"

#include "workshop/WorkshopLook.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <cmath>

namespace tavorn {

WorkshopBubbleText::WorkshopBubbleText(AppState &state, const QString &markdown, QWidget *parent) : QLabel(parent)
{
    // The label must hold its text first, since the document below copies the label's font,
    // alignment and HTML.
    WorkshopLook::showMarkdown(state, this, markdown);
    // Everything is set before the one layout the first width makes.
    m_document.setLayoutEnabled(false);
    m_document.setUndoRedoEnabled(false);
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(font());
    QTextOption option = m_document.defaultTextOption();
    option.setAlignment(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WordWrap);
    m_document.setDefaultTextOption(option);
    m_document.setHtml(text());
}

WorkshopBubbleText::Measure WorkshopBubbleText::measure(int width) const
{
    layOut(width);
    return m_measure;
}

QSize WorkshopBubbleText::sizeHint() const
{
    const Measure wide = measure(std::max(1, width()));
    return {width(), wide.height};
}

QSize WorkshopBubbleText::minimumSizeHint() const
{
    return sizeHint();
}

int WorkshopBubbleText::heightForWidth(int width) const
{
    return measure(width).height;
}

void WorkshopBubbleText::paintEvent(QPaintEvent *)
{
    // Laid out at the width it was measured at: the lines are the same at
    // any width from its longest line up, and it is aligned to the left.
    if (m_laidOutWidth < 0)
        layOut(width());
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    if (isEnabled())
        context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
    if (hasSelectedText()) {
        QTextCursor cursor(&m_document);
        // The selection belongs to the label; its positions fit the document because both were
        // filled from the same HTML.
        cursor.setPosition(selectionStart());
        cursor.setPosition(selectionStart() + int(selectedText().size()), QTextCursor::KeepAnchor);
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(context.palette.brush(group, QPalette::Highlight));
        selection.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
        if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        context.selections.append(selection);
    }
    painter.setClipRect(rect());
    m_document.documentLayout()->draw(&painter, context);
}

void WorkshopBubbleText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // Layout stays off until the next layOut, so the new font does not lay the text out at the
        // old width. This precedes the label's own handling so that a size asked for there is
        // measured afresh.
        m_document.setLayoutEnabled(false);
        m_document.setDefaultFont(font());
        m_laidOutWidth = -1;
    }
    QLabel::changeEvent(event);
}

void WorkshopBubbleText::layOut(int width) const
{
    if (width == m_laidOutWidth)
        return;
    // The width is set before layout is switched on, so the first pass already runs at the right
    // width.
    m_document.setTextWidth(width);
    m_document.setLayoutEnabled(true);
    m_laidOutWidth = width;
    // Asking for the size finishes the layout the lines are counted on.
    const int height = int(std::ceil(m_document.size().height()));
    qsizetype lines = 0;
    qsizetype breaks = 0;
    // Each paragraph needs one line, plus one for each forced break inside it. Two paragraphs with
    // one forced break give 3, so a count of 4 lines means that something wrapped.
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        lines += block.layout() ? block.layout()->lineCount() : 1;
        breaks += 1 + block.text().count(QChar::LineSeparator);
    }
    m_measure = {height, int(std::ceil(m_document.idealWidth())), lines > breaks};
}

} // namespace tavorn
