#include "editor/text/LiveStyling.h"

#include "backend/ImageCache.h"
#include "editor/text/MarkdownDocumentLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextLayout>

#include <climits>
#include <utility>
#include <vector>

namespace tavorn {

namespace {

// A longer text is styled in the background after its first lines.
constexpr int eagerBlocks = 1500;
// Lines styled at a time in the background.
constexpr int backgroundChunk = 256;

class BlockData final : public QTextBlockUserData
{
public:
    LineStyle style;
    FenceState fenceIn = FenceState::outside;
    int appliedGeneration = -1; // formats of `style` on the layout; -1 while pending
    // The geometry last written to the block format, to skip asking Qt.
    std::optional<std::pair<ParagraphStyle, qreal>> geometry;
};

BlockData *dataOf(const QTextBlock &block)
{
    return static_cast<BlockData *>(block.userData());
}

// The block format of a paragraph. Qt lets adjacent margins overlap where
// the text system adds them, so the space below a paragraph is put above
// the next one instead.
QTextBlockFormat blockFormat(const ParagraphStyle &p, qreal previousAfter)
{
    QTextBlockFormat format;
    format.setLeftMargin(p.indent);
    format.setTextIndent(p.firstIndent - p.indent);
    format.setRightMargin(p.tail);
    format.setTopMargin(p.before + previousAfter);
    format.setBottomMargin(0);
    if (p.collapsed)
        format.setLineHeight(1, QTextBlockFormat::FixedHeight);
    else if (p.minHeight > 0)
        format.setLineHeight(p.minHeight + p.lineSpacing, QTextBlockFormat::MinimumHeight);
    else
        format.setLineHeight(p.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    return format;
}

// The block formats one styling pass writes: a page has few kinds of
// paragraph, and making a format costs more than finding it.
class BlockFormats
{
public:
    // Room for every format kept, so none moves.
    BlockFormats() { m_made.reserve(kept); }

    const QTextBlockFormat &of(const std::pair<ParagraphStyle, qreal> &key)
    {
        for (const auto &[made, format] : m_made) {
            if (made == key)
                return format;
        }
        if (m_made.size() < kept)
            return m_made.emplace_back(key, blockFormat(key.first, key.second)).second;
        m_spare = blockFormat(key.first, key.second);
        return m_spare;
    }

private:
    static constexpr size_t kept = 64;
    std::vector<std::pair<std::pair<ParagraphStyle, qreal>, QTextBlockFormat>> m_made;
    QTextBlockFormat m_spare;
};

// True when a line restyled from `a` to `b` keeps its spacing and what is
// drawn behind its glyphs. Images count as changed.
bool sameMarks(const LineStyle &a, const LineStyle &b)
{
    const auto sameTable = [&] {
        if (a.table == b.table)
            return true;
        return a.table && b.table && a.table->edges() == b.table->edges();
    };
    return a.paragraph == b.paragraph && a.block == b.block && a.decorations == b.decorations
        && a.tableSeparator == b.tableSeparator && a.tableWidth == b.tableWidth && !a.image && !b.image && sameTable();
}

bool sameGeometry(const QTextBlockFormat &a, const QTextBlockFormat &b)
{
    return a.leftMargin() == b.leftMargin() && a.textIndent() == b.textIndent() && a.rightMargin() == b.rightMargin()
        && a.topMargin() == b.topMargin() && a.bottomMargin() == b.bottomMargin() && a.lineHeight() == b.lineHeight()
        && a.lineHeightType() == b.lineHeightType();
}

} // namespace

class LiveStyling::Source final : public LineSource
{
public:
    Source(const QTextDocument *document, const QString &text, std::optional<std::pair<int, int>> active)
        : m_document(document), m_text(text), m_active(active)
    { }

    int lineCount() const override { return m_document->blockCount(); }
    QStringView lineText(int line) const override
    {
        // Styling walks the lines in order: step from the last one.
        if (m_block.isValid() && line == m_line + 1) {
            m_position += m_block.length();
            m_block = m_block.next();
        } else if (!(m_block.isValid() && line == m_line)) {
            m_block = m_document->findBlockByNumber(line);
            m_position = m_block.position();
        }
        m_line = line;
        return QStringView(m_text).mid(m_position, m_block.length() - 1);
    }
    bool isActive(int line) const override { return m_active && line >= m_active->first && line <= m_active->second; }

private:
    const QTextDocument *m_document;
    const QString &m_text;
    std::optional<std::pair<int, int>> m_active;
    mutable QTextBlock m_block;
    mutable int m_line = -1;
    mutable int m_position = 0;
};

LiveStyling::LiveStyling(QTextDocument *document, const QString &text, QObject *parent)
    : QObject(parent),
      m_document(document),
      m_text(text),
      m_metrics(StyleMetrics::current()),
      m_appearance(Appearance::current()),
      m_formats(m_metrics, m_appearance),
      m_lookup(ImageLookup::cache()),
      m_loader([](const QUrl &url, QObject *context, std::function<void()> then) {
          ImageCache::shared().load(url, context, std::move(then));
      })
{
    m_background.setSingleShot(true);
    m_background.setInterval(0);
    connect(&m_background, &QTimer::timeout, this, &LiveStyling::styleSome);
}

const LineStyle *LiveStyling::lineStyle(const QTextBlock &block)
{
    const BlockData *data = dataOf(block);
    return data ? &data->style : nullptr;
}

void LiveStyling::setImages(ImageLookup lookup, Loader loader)
{
    m_lookup = std::move(lookup);
    m_loader = std::move(loader);
}

void LiveStyling::setImagePolicy(std::function<bool(const QUrl &)> mayLoad)
{
    m_lookup.mayLoad = std::move(mayLoad);
    restyleWhere([](const LineStyle &line) { return !line.imageUrls.isEmpty(); });
}

MarkdownStyler LiveStyling::styler() const
{
    return MarkdownStyler(m_metrics, m_lookup, m_maxImageWidth);
}

std::optional<std::pair<int, int>> LiveStyling::heldActive() const
{
    // Block handles survive edits elsewhere, their numbers do not.
    if (!m_activeFirst.isValid() || !m_activeLast.isValid())
        return std::nullopt;
    return std::pair{m_activeFirst.blockNumber(), qMax(m_activeFirst.blockNumber(), m_activeLast.blockNumber())};
}

void LiveStyling::takeActive(std::optional<std::pair<int, int>> blocks)
{
    m_active = blocks;
    m_activeFirst = blocks ? m_document->findBlockByNumber(blocks->first) : QTextBlock();
    m_activeLast = blocks ? m_document->findBlockByNumber(blocks->second) : QTextBlock();
}

void LiveStyling::restyleActiveChange(std::optional<std::pair<int, int>> previous)
{
    if (previous == m_active)
        return;
    const int count = m_document->blockCount();
    if (previous && previous->first < count)
        restyle(previous->first, qMin(previous->second, count - 1));
    if (m_active)
        restyle(m_active->first, qMin(m_active->second, count - 1));
}

void LiveStyling::setActiveBlocks(std::optional<std::pair<int, int>> blocks)
{
    const auto previous = heldActive();
    takeActive(blocks);
    if (previous == blocks)
        return;
    restyleActiveChange(previous);
    reportRestyled();
}

void LiveStyling::setMaxImageWidth(qreal width, bool restyle)
{
    if (qFuzzyCompare(width, m_maxImageWidth))
        return;
    m_maxImageWidth = width;
    // Only the lines the new width can change: a page of narrow tables and
    // no shown image is left as it is.
    if (restyle)
        restyleWhere([width](const LineStyle &line) { return MarkdownStyler::changesWithWidth(line, width); });
}

void LiveStyling::setAppearance(Appearance appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
}

void LiveStyling::takeMetrics()
{
    m_metrics = StyleMetrics::current();
    m_formats = CharFormats(m_metrics, m_appearance);
    ++m_formatsGeneration;
}

void LiveStyling::restyleAll()
{
    m_unstyled = QTextCursor();
    m_background.stop();
    takeMetrics();
    MarkdownStyler::Result result = styler().style(Source(m_document, m_text, m_active), 0,
                                                   m_document->blockCount() - 1, FenceState::outside, {});
    apply(result, FenceState::outside);
    loadImages(result.imagesToLoad);
    reportRestyled();
}

void LiveStyling::styleNewText()
{
    if (m_document->blockCount() <= eagerBlocks) {
        restyleAll();
        return;
    }
    takeMetrics();
    m_unstyled = QTextCursor(m_document);
    styleFrom(0, eagerBlocks - 1);
    reportRestyled();
    if (!m_unstyled.isNull())
        m_background.start();
}

int LiveStyling::firstUnstyled() const
{
    return m_unstyled.isNull() ? m_document->blockCount() : m_unstyled.block().blockNumber();
}

void LiveStyling::styleFrom(int first, int last)
{
    // Lines after those styled so far: from the table a line belongs to, in
    // the fence state the line above leaves.
    const BlockData *previous = first > 0 ? dataOf(m_document->findBlockByNumber(first - 1)) : nullptr;
    const FenceState fenceIn = previous ? previous->style.fenceOut : FenceState::outside;
    const Source source(m_document, m_text, m_active);
    first = MarkdownStyler::tableStart(source, first, fenceIn);
    MarkdownStyler::Result result = styler().style(source, first, last, fenceIn, {});
    apply(result, fenceIn);
    loadImages(result.imagesToLoad);
    const QTextBlock next = m_document->findBlockByNumber(result.first + int(result.lines.size()));
    if (next.isValid())
        m_unstyled.setPosition(next.position());
    else
        m_unstyled = QTextCursor();
}

void LiveStyling::styleThrough(int last)
{
    while (!m_unstyled.isNull() && firstUnstyled() <= last)
        styleFrom(firstUnstyled(), last);
    reportRestyled();
}

void LiveStyling::styleSome()
{
    QElapsedTimer slice;
    slice.start();
    while (!m_unstyled.isNull() && slice.nsecsElapsed() < MarkdownDocumentLayout::backgroundSliceNs) {
        const int first = firstUnstyled();
        styleFrom(first, first + backgroundChunk - 1);
    }
    reportRestyled();
    if (!m_unstyled.isNull())
        m_background.start();
}

void LiveStyling::textChanged(int position, int insertedLength, std::optional<std::pair<int, int>> active)
{
    const auto previous = heldActive();
    takeActive(active);
    const int first = m_document->findBlock(position).blockNumber();
    const int last = m_document->findBlock(position + insertedLength).blockNumber();
    m_touchedFrom = first - 1;
    m_touchedTo = last + 1;
    restyle(qMax(first, 0), qMax(last, first));
    m_touchedFrom = m_touchedTo = -2;
    restyleActiveChange(previous);
    reportRestyled();
}

void LiveStyling::restyleWhere(const std::function<bool(const LineStyle &)> &matches)
{
    // Runs of matching blocks, each restyled once; lines the background has
    // yet to reach are styled as things are when it gets there.
    const int end = firstUnstyled();
    int runStart = -1;
    int number = 0;
    for (QTextBlock block = m_document->begin(); block.isValid() && number < end; block = block.next(), ++number) {
        const LineStyle *style = lineStyle(block);
        const bool hit = !style || matches(*style);
        if (hit && runStart < 0)
            runStart = number;
        if (!hit && runStart >= 0) {
            restyle(runStart, number - 1);
            runStart = -1;
        }
    }
    if (runStart >= 0)
        restyle(runStart, number - 1);
    reportRestyled();
}

void LiveStyling::restyle(int first, int last)
{
    Q_ASSERT_X(m_text.size() == m_document->characterCount() - 1, "LiveStyling", "text and document disagree");
    // Lines the background has yet to reach wait for it.
    const int count = firstUnstyled();
    if (first - 1 >= count)
        return;
    first = qBound(0, first - 1, count - 1);
    last = qBound(first, last + 1, count - 1);
    // Start after a block whose fence state is known.
    while (first > 0 && !dataOf(m_document->findBlockByNumber(first - 1)))
        --first;
    const FenceState fenceIn
        = first > 0 ? dataOf(m_document->findBlockByNumber(first - 1))->style.fenceOut : FenceState::outside;
    const Source source(m_document, m_text, m_active);
    first = MarkdownStyler::tableStart(source, first, fenceIn);
    const auto mustContinue = [this, count](int line, FenceState fence) {
        if (line >= count)
            return false;
        const BlockData *data = dataOf(m_document->findBlockByNumber(line));
        return !data || data->fenceIn != fence;
    };
    MarkdownStyler::Result result = styler().style(source, first, last, fenceIn, mustContinue);
    apply(result, fenceIn);
    loadImages(result.imagesToLoad);
}

bool LiveStyling::prepare(const QTextBlock &block)
{
    BlockData *data = dataOf(block);
    if (!data || data->appliedGeneration == m_formatsGeneration)
        return false;
    block.layout()->setFormats(m_formats.ranges(data->style.runs));
    data->appliedGeneration = m_formatsGeneration;
    return true;
}

QTextBlockFormat LiveStyling::paragraphFormat()
{
    return blockFormat(ParagraphStyle(), ParagraphStyle().after);
}

void LiveStyling::apply(MarkdownStyler::Result &result, FenceState fenceIn)
{
    if (result.lines.isEmpty())
        return;
    m_applying = true;
    QTextBlock block = m_document->findBlockByNumber(result.first);
    const int from = block.position();
    int position = from;
    int number = result.first;
    qreal previousAfter = 0;
    if (const BlockData *previous = dataOf(block.previous()))
        previousAfter = previous->style.paragraph.after;

    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    BlockFormats formats;
    FenceState fence = fenceIn;
    // The blocks whose formats changed, to be laid out again; the others
    // keep their lines (a key typed restyles the lines around it too). A
    // block's line end is left out: a change reaching the next block's start
    // would lay that block out again and repaint it too.
    int dirtyFrom = INT_MAX;
    int dirtyTo = -1;
    const auto dirty = [&](int start, int length) {
        dirtyFrom = qMin(dirtyFrom, start);
        dirtyTo = qMax(dirtyTo, start + length - 1);
    };
    // The blocks that draw differently now, to be repainted: a key typed
    // restyles the lines around it too, which mostly stay as they were.
    // Only new glyph formats draw inside the block; anything else reaches
    // into its neighbours.
    int changedFirst = -1;
    int changedLast = -1;
    bool reachesNeighbours = false;
    const auto changed = [&](int number, bool neighbours = true) {
        changedFirst = changedFirst < 0 ? number : qMin(changedFirst, number);
        changedLast = qMax(changedLast, number);
        reachesNeighbours = reachesNeighbours || neighbours;
    };
    bool first = result.first == 0;
    for (LineStyle &line : result.lines) {
        auto *data = dataOf(block);
        if (!data) {
            data = new BlockData;
            block.setUserData(data);
            changed(number);
        } else if (data->appliedGeneration != m_formatsGeneration || !sameMarks(data->style, line)) {
            changed(number);
        } else if (data->style.runs != line.runs) {
            changed(number, false);
        }
        data->fenceIn = fence;
        fence = line.fenceOut;
        // Formats go to the layout when the block is laid out (prepare), and
        // only when they changed.
        if (!(data->appliedGeneration == m_formatsGeneration && data->style.runs == line.runs)) {
            data->appliedGeneration = -1;
            dirty(position, block.length());
        }
        const ParagraphStyle paragraph = line.paragraph;
        data->style = std::move(line);
        const std::pair key{paragraph, first ? 0 : previousAfter};
        // Lines the text change touched may have taken another block's
        // format from Qt: ask it there; elsewhere the last written one holds.
        const bool touched = number >= m_touchedFrom && number <= m_touchedTo;
        if (touched || data->geometry != key) {
            const QTextBlockFormat &wanted = formats.of(key);
            if (!sameGeometry(block.blockFormat(), wanted)) {
                cursor.setPosition(position);
                cursor.setBlockFormat(wanted);
                dirty(position, block.length());
                changed(number);
            }
            data->geometry = key;
        }
        first = false;
        previousAfter = paragraph.after;
        position += block.length();
        ++number;
        block = block.next();
    }
    // The block after the range takes its top spacing from the last one.
    if (BlockData *next = dataOf(block)) {
        const std::pair key{next->style.paragraph, previousAfter};
        if (next->geometry != key) {
            const QTextBlockFormat &wanted = formats.of(key);
            if (!sameGeometry(block.blockFormat(), wanted)) {
                cursor.setPosition(position);
                cursor.setBlockFormat(wanted);
                dirty(position, block.length());
                changed(number);
            }
            next->geometry = key;
        }
    }
    // One layout for what changed, inside the edit block so that the block
    // format changes are not laid out a second time.
    if (dirtyTo >= dirtyFrom)
        m_document->markContentsDirty(dirtyFrom, qMin(dirtyTo, m_document->characterCount() - 1) - dirtyFrom);
    cursor.endEditBlock();
    m_applying = false;
    if (changedFirst < 0)
        return;
    m_restyledFirst = m_restyledFirst < 0 ? changedFirst : qMin(m_restyledFirst, changedFirst);
    m_restyledLast = qMax(m_restyledLast, changedLast);
    m_restyledNeighbours = m_restyledNeighbours || reachesNeighbours;
}

void LiveStyling::reportRestyled()
{
    if (m_restyledFirst < 0)
        return;
    const int first = std::exchange(m_restyledFirst, -1);
    const int last = std::exchange(m_restyledLast, -1);
    Q_EMIT restyled(first, last, std::exchange(m_restyledNeighbours, false));
}

void LiveStyling::loadImages(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        const QString address = url.toString();
        m_loader(url, this, [this, address] {
            restyleWhere([&address](const LineStyle &line) { return line.imageUrls.contains(address); });
        });
    }
}

} // namespace tavorn
