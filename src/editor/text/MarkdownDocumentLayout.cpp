#include "editor/text/MarkdownDocumentLayout.h"

#include "editor/text/BlockLines.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tavorn {

namespace {

// A change of more blocks than this (new formats over a page, a large paste)
// leaves them to be laid out when needed, keeping their heights as
// estimates, instead of laying them all out at once.
constexpr int eagerBlocks = 64;

qreal frameBottom(const QTextDocument *document)
{
    return document->rootFrame()->frameFormat().bottomMargin();
}

} // namespace

MarkdownDocumentLayout::MarkdownDocumentLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document)
{
    m_background.setInterval(0);
    connect(&m_background, &QTimer::timeout, this, &MarkdownDocumentLayout::layoutSome);
    reset();
}

MarkdownDocumentLayout::~MarkdownDocumentLayout() = default;

qreal MarkdownDocumentLayout::width() const
{
    const qreal width = document()->textWidth();
    return width > 0 ? width : 640;
}

void MarkdownDocumentLayout::rebuildTree() const
{
    const size_t n = m_heights.size();
    m_tree.assign(n + 1, 0);
    m_total = 0;
    for (size_t i = 0; i < n; ++i) {
        m_total += m_heights[i];
        m_tree[i + 1] += m_heights[i];
        const size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i + 1];
    }
}

void MarkdownDocumentLayout::setHeight(int number, qreal height) const
{
    const qreal delta = height - m_heights[number];
    if (delta == 0)
        return;
    m_heights[number] = height;
    m_total += delta;
    for (size_t i = size_t(number) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

qreal MarkdownDocumentLayout::frameTop() const
{
    return m_topInset + document()->rootFrame()->frameFormat().topMargin();
}

void MarkdownDocumentLayout::setTopInset(qreal inset)
{
    if (inset == m_topInset)
        return;
    m_topInset = inset;
    Q_EMIT documentSizeChanged(documentSize());
    Q_EMIT update(QRectF(0, 0, 1e9, 1e9));
}

qreal MarkdownDocumentLayout::top(int number) const
{
    qreal sum = 0;
    for (size_t i = size_t(number); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return frameTop() + sum;
}

QTextBlock MarkdownDocumentLayout::blockAt(qreal y) const
{
    // The last block whose top is at or above y.
    qreal remaining = y - frameTop();
    size_t position = 0;
    size_t step = 1;
    while (step * 2 < m_tree.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        if (position + step < m_tree.size() && m_tree[position + step] <= remaining) {
            position += step;
            remaining -= m_tree[position];
        }
    }
    const int number = int(qMin(position, m_heights.empty() ? 0 : m_heights.size() - 1));
    return document()->findBlockByNumber(number);
}

qreal MarkdownDocumentLayout::estimate(const QTextBlock &block, const QFontMetricsF &metrics) const
{
    const QTextBlockFormat format = block.blockFormat();
    // As many lines as the text takes at an average character width: close
    // enough that the scroll bar hardly moves as blocks get laid out.
    const qreal room = width() - format.leftMargin() - format.rightMargin() - format.textIndent();
    const qreal average = metrics.averageCharWidth();
    const qreal line = metrics.height();
    const qreal lines = room > average ? std::max(1.0, std::ceil(qreal(block.length() - 1) * average / room)) : 1.0;
    qreal height = line;
    if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
        height = format.lineHeight();
    else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
        height = qMax(line, format.lineHeight());
    else if (format.lineHeightType() == QTextBlockFormat::LineDistanceHeight)
        height = line + format.lineHeight();
    return format.topMargin() + lines * height + format.bottomMargin();
}

void MarkdownDocumentLayout::reset()
{
    const QTextDocument *doc = document();
    const int count = doc->blockCount();
    m_known.assign(size_t(count), Known::estimate);
    // The same blocks laid out again (a new width or text size): their old
    // heights are closer than any estimate, and nothing moves until a block
    // is really laid out.
    if (m_heights.size() != size_t(count)) {
        m_heights.assign(size_t(count), 0);
        const QFontMetricsF metrics(doc->defaultFont());
        int i = 0;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++i)
            m_heights[size_t(i)] = estimate(block, metrics);
    }
    rebuildTree();
    m_backgroundNext = 0;
    m_background.start();
}

int MarkdownDocumentLayout::backgroundEnd() const
{
    const int count = int(m_heights.size());
    return m_readyEnd ? qBound(0, m_readyEnd(), count) : count;
}

void MarkdownDocumentLayout::layoutSome()
{
    if (isLazy()) {
        layoutNear();
        return;
    }
    // Pages laid out in the background, in slices short enough that a key
    // typed meanwhile waits for none of them.
    const int count = backgroundEnd();
    QElapsedTimer slice;
    slice.start();
    while (m_backgroundNext < count && slice.nsecsElapsed() < backgroundSliceNs) {
        if (m_known[size_t(m_backgroundNext)] == Known::estimate)
            layoutBlock(m_backgroundNext);
        ++m_backgroundNext;
    }
    if (m_backgroundNext >= count)
        m_background.stop();
}

bool MarkdownDocumentLayout::isLazy() const
{
    return m_heights.size() >= size_t(lazyBlocks);
}

void MarkdownDocumentLayout::layoutNear()
{
    // The blocks within reach of what was drawn last, top down, so that a
    // scroll of a screen or two finds them laid out; a block laid out moves
    // the ones below it, so the reach is looked up again after each.
    const int count = backgroundEnd();
    QElapsedTimer slice;
    slice.start();
    int number = blockAt(m_drawnTop - nearReach).blockNumber();
    while (number >= 0 && number < count && slice.nsecsElapsed() < backgroundSliceNs) {
        if (top(number) > m_drawnBottom + nearReach) {
            m_background.stop();
            return;
        }
        if (m_known[size_t(number)] == Known::estimate)
            layoutBlock(number);
        ++number;
    }
    if (number < 0 || number >= count)
        m_background.stop();
}

void MarkdownDocumentLayout::noteDrawn(qreal top, qreal bottom)
{
    if (!isLazy() || (top >= m_drawnTop && bottom <= m_drawnBottom && !m_background.isActive()))
        return;
    m_drawnTop = top;
    m_drawnBottom = bottom;
    m_background.start();
}

void MarkdownDocumentLayout::noteMoved(qreal top) const
{
    const bool queued = m_movedFrom >= 0;
    m_movedFrom = queued ? qMin(m_movedFrom, top) : top;
    // Not from here: this may run inside a paint or a geometry query.
    if (!queued)
        QMetaObject::invokeMethod(const_cast<MarkdownDocumentLayout *>(this), &MarkdownDocumentLayout::reportMoved,
                                  Qt::QueuedConnection);
}

void MarkdownDocumentLayout::reportMoved()
{
    if (m_movedFrom < 0)
        return;
    const qreal from = m_movedFrom;
    m_movedFrom = -1;
    Q_EMIT documentSizeChanged(documentSize());
    Q_EMIT lazilyMoved();
    Q_EMIT update(QRectF(0, from, 1e9, 1e9));
}

bool MarkdownDocumentLayout::isComplete() const
{
    return std::all_of(m_known.begin(), m_known.end(), [](Known known) { return known != Known::estimate; });
}

bool MarkdownDocumentLayout::isSettled() const
{
    return !m_background.isActive() && backgroundEnd() == int(m_heights.size());
}

bool MarkdownDocumentLayout::isLaidOut(const QTextBlock &block) const
{
    const int number = block.blockNumber();
    return number >= 0 && size_t(number) < m_known.size() && m_known[size_t(number)] == Known::lines;
}

void MarkdownDocumentLayout::layoutBlock(int number) const
{
    const QTextBlock block = document()->findBlockByNumber(number);
    if (!block.isValid())
        return;
    ++m_layouts;
    if (m_prepare && !m_preparing) {
        m_preparing = true;
        // New layout formats leave a pending change in the document: flushed
        // here, while this layout ignores it.
        if (m_prepare(block))
            const_cast<QTextDocument *>(document())->markContentsDirty(block.position(), block.length());
        m_preparing = false;
    }
    const QTextBlockFormat format = block.blockFormat();
    QTextLayout *layout = block.layout();
    layout->setTextOption(document()->defaultTextOption());
    keepGlyphsOf(block);
    const qreal height = BlockLines::layOut(*layout, format, width());
    m_known[size_t(number)] = Known::lines;
    if (height != m_heights[size_t(number)] && !m_inChange)
        noteMoved(top(number));
    setHeight(number, height);
}

void MarkdownDocumentLayout::keepGlyphsOf(const QTextBlock &block) const
{
    // A layout forgets its shaped glyphs after each layout and drawing, to
    // save memory. The block just edited is drawn, and its caret measured,
    // several times for every key typed into it: it alone keeps them. A
    // cursor, not a block handle, remembers it, as edits may remove it.
    const bool edited = m_inChange;
    const bool kept = !m_edited.isNull() && m_edited.block() == block;
    if (edited && !kept) {
        if (!m_edited.isNull())
            m_edited.block().layout()->setCacheEnabled(false);
        m_edited = QTextCursor(block);
    }
    block.layout()->setCacheEnabled(edited || kept);
}

void MarkdownDocumentLayout::ensureLaidOut(int number) const
{
    if (number >= 0 && size_t(number) < m_known.size() && m_known[size_t(number)] != Known::lines)
        layoutBlock(number);
}

void MarkdownDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    // A change styled while the document reports it (the editor styles the
    // typed lines from contentsChange) is laid out from the styling's own
    // report, with the new formats; the document then reports what is left
    // of its change, nothing, as -1.
    if (m_preparing || from < 0)
        return;
    const QTextDocument *doc = document();
    const int count = doc->blockCount();
    const int oldCount = int(m_heights.size());
    const int first = doc->findBlock(from).blockNumber();
    int last = doc->findBlock(from + charsAdded).blockNumber();
    if (last < 0)
        last = count - 1;
    const int delta = count - oldCount;
    const int oldLast = last - delta;
    const bool everything = (from == 0 && charsAdded >= doc->characterCount() - 1) || first < 0 || oldLast < first - 1
        || oldLast >= oldCount;
    if (everything) {
        reset();
        Q_EMIT documentSizeChanged(documentSize());
        Q_EMIT update(QRectF(0, 0, 1e9, 1e9));
        return;
    }
    const QScopedValueRollback inChange(m_inChange, true);
    // Where what follows the changed blocks started.
    const qreal oldEnd = top(oldLast + 1);
    if (delta != 0) {
        const int replaced = oldLast - first + 1;
        const int fresh = last - first + 1;
        m_heights.erase(m_heights.begin() + first, m_heights.begin() + first + replaced);
        m_known.erase(m_known.begin() + first, m_known.begin() + first + replaced);
        m_heights.insert(m_heights.begin() + first, size_t(fresh), 0);
        m_known.insert(m_known.begin() + first, size_t(fresh), Known::estimate);
        rebuildTree();
    }
    const qreal oldTotal = m_total;
    const bool deferred = last - first + 1 > eagerBlocks || m_deferring;
    if (deferred) {
        const QFontMetricsF metrics(doc->defaultFont());
        QTextBlock block = doc->findBlockByNumber(first);
        for (int i = first; i <= last; ++i, block = block.next()) {
            m_known[size_t(i)] = Known::estimate;
            if (m_heights[size_t(i)] == 0)
                setHeight(i, estimate(block, metrics));
        }
        if (first < m_backgroundNext)
            m_backgroundNext = first;
        m_background.start();
    } else {
        for (int i = first; i <= last; ++i)
            layoutBlock(i);
    }
    if (m_total != oldTotal || delta != 0)
        Q_EMIT documentSizeChanged(documentSize());
    const qreal y = top(first);
    // Only what changed: the changed blocks; what follows them only when
    // it moved and the view could not move it as it is.
    const qreal end = top(last + 1);
    const bool moved = m_total != oldTotal || delta != 0;
    const bool movedByView = moved && !deferred && m_mover && m_mover(oldEnd, end - oldEnd);
    const qreal bottom = moved && !movedByView ? 1e9 : end;
    Q_EMIT update(QRectF(0, y, 1e9, bottom - y));
}

QSizeF MarkdownDocumentLayout::documentSize() const
{
    return QSizeF(width(), frameTop() + m_total + frameBottom(document()));
}

QRectF MarkdownDocumentLayout::frameBoundingRect(QTextFrame *) const
{
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF MarkdownDocumentLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid())
        return {};
    const int number = block.blockNumber();
    if (number < 0 || size_t(number) >= m_heights.size())
        return {};
    ensureLaidOut(number);
    const QTextBlockFormat format = block.blockFormat();
    const qreal y = top(number) + format.topMargin();
    return QRectF(0, y, width(), m_heights[size_t(number)] - format.topMargin() - format.bottomMargin());
}

QRectF MarkdownDocumentLayout::areaOf(int first, int last) const
{
    const int count = int(m_heights.size());
    if (count == 0)
        return {};
    first = qBound(0, first, count - 1);
    last = qBound(first, last, count - 1);
    const qreal y = top(first);
    return QRectF(0, y, width(), top(last) + m_heights[size_t(last)] - y);
}

int MarkdownDocumentLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    QTextBlock block = blockAt(point.y());
    if (!block.isValid())
        return -1;
    QRectF rect = blockBoundingRect(block);
    // The first block may move once laid out; look again.
    block = blockAt(point.y());
    rect = blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const QPointF local = point - rect.topLeft();
    QTextLine line;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine candidate = layout->lineAt(i);
        line = candidate;
        if (local.y() < candidate.y() + candidate.height())
            break;
    }
    if (!line.isValid())
        return accuracy == Qt::ExactHit ? -1 : block.position();
    if (accuracy == Qt::ExactHit
        && (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth() || local.y() < line.y()
            || local.y() > line.y() + line.height()))
        return -1;
    return block.position() + line.xToCursor(local.x());
}

void MarkdownDocumentLayout::layOutForDrawing(qreal top, qreal bottom) const
{
    // Laying out a block moves the ones below it, and a table reaching above
    // the rectangle moves everything: lay out until nothing moves any more.
    for (int pass = 0; pass < 8; ++pass) {
        const int before = m_layouts;
        int spanEnd = -1;
        for (QTextBlock block = blockAt(top); block.isValid(); block = block.next()) {
            const QRectF rect = blockBoundingRect(block);
            if (m_span && block.blockNumber() > spanEnd) {
                const auto [first, last] = m_span(block);
                for (int number = first; number <= last; ++number)
                    ensureLaidOut(number);
                spanEnd = last;
            }
            // One block past the rectangle: drawing looks at the next one.
            if (rect.top() > bottom)
                break;
        }
        if (m_layouts == before)
            return;
    }
}

void MarkdownDocumentLayout::draw(QPainter *painter, const PaintContext &context)
{
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    layOutForDrawing(clip.top(), clip.bottom());
    noteDrawn(clip.top(), clip.bottom());
    const QTextBlock first = blockAt(clip.top());
    if (!first.isValid())
        return;
    QTextBlock last = first;
    while (last.next().isValid() && blockBoundingRect(last.next()).top() <= clip.bottom())
        last = last.next();
    if (m_decorate) {
        painter->save();
        m_decorate(*painter, first, last);
        painter->restore();
    }
    for (QTextBlock block = first; block.isValid() && block.blockNumber() <= last.blockNumber(); block = block.next()) {
        const QRectF rect = blockBoundingRect(block);
        const int start = block.position();
        const int end = start + block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection &selection : context.selections) {
            const int from = qMax(selection.cursor.selectionStart(), start);
            const int to = qMin(selection.cursor.selectionEnd(), end);
            if (from < to)
                selections.append({from - start, to - from, selection.format});
        }
        QTextLayout *layout = block.layout();
        layout->draw(painter, rect.topLeft(), selections, clip);
        if (context.cursorPosition >= start && context.cursorPosition < end)
            layout->drawCursor(painter, rect.topLeft(), context.cursorPosition - start, cursorWidth);
    }
}

} // namespace tavorn
