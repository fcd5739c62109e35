#pragma once

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <vector>

namespace tavorn {

// Lays out the editor's document block by block, honouring the block formats
// the styling sets (margins, first-line indent, line heights). Unlike the
// stock layout, which moves every following block on each change, block
// positions come from a prefix-sum tree of block heights: a keystroke lays
// out only the changed blocks, whatever the length of the page. Blocks not
// laid out yet (after opening a long page or a change of width) count with an
// estimate and are laid out when they are first needed, and in the
// background; when that moves blocks, the layout asks for a repaint of what
// moved and reports it (lazilyMoved), so the view can keep its place. On a
// long page the background lays out only the blocks near what was last
// drawn: the others keep an estimate from their length until they come
// near the view, as an editor lays out only what it shows.
//
// What is drawn behind the glyphs (decorations) is drawn from inside draw(),
// after every block it needs is laid out, so marks and glyphs always come from
// the same geometry.
class MarkdownDocumentLayout final : public QAbstractTextDocumentLayout
{
    Q_OBJECT

public:
    // The main thread's time one background pass may take (the styling's
    // background passes take no more either).
    static constexpr qint64 backgroundSliceNs = 8'000'000;

    // The blocks drawn together with a block (a whole table): first and last
    // block numbers.
    using Span = std::function<std::pair<int, int>(const QTextBlock &)>;
    // Paints behind the glyphs of the blocks first to last, in document
    // coordinates; every block it may look at is laid out.
    using Decorate = std::function<void(QPainter &, const QTextBlock &first, const QTextBlock &last)>;

    explicit MarkdownDocumentLayout(QTextDocument *document);
    ~MarkdownDocumentLayout() override;

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    // The rectangle of the block's lines; its top left is the origin of the
    // block layout's line positions.
    QRectF blockBoundingRect(const QTextBlock &block) const override;
    // The space of blocks first to last, margins included, with the heights
    // known now: lays none of them out (one not yet drawn may move).
    QRectF areaOf(int first, int last) const;

    // A page of at least this many blocks is laid out in the background
    // only near what was drawn last, this far above and below it.
    static constexpr int lazyBlocks = 2000;
    static constexpr qreal nearReach = 1500;

    // Called before a block is laid out; true when it changed the block's
    // formats (they are set only for blocks about to be shown).
    void setBlockPreparer(std::function<bool(const QTextBlock &)> prepare) { m_prepare = std::move(prepare); }
    // The number of the first block whose text is not styled yet: the
    // background lays out none from there on (they would be laid out again
    // once styled) until it grows. Every block is ready without it.
    void setReadyBlocks(std::function<int()> readyEnd) { m_readyEnd = std::move(readyEnd); }

    // Moves what the view shows below a document position by a distance
    // (a block above it grew or shrank): true when the view moved it itself,
    // so that only the changed blocks are repainted; otherwise everything
    // below them is.
    using Mover = std::function<bool(qreal from, qreal by)>;
    void setMover(Mover mover) { m_mover = std::move(mover); }

    void setDecorations(Span span, Decorate decorate)
    {
        m_span = std::move(span);
        m_decorate = std::move(decorate);
    }

    // Room left free above the first block (for widgets that scroll with the
    // text); moves every block without laying any out again.
    void setTopInset(qreal inset);
    qreal topInset() const { return m_topInset; }

    // While set, changed blocks are laid out when needed (their old heights
    // kept as estimates), not at once: for restyling many lines spread over
    // the page, as a new width does.
    void setDeferring(bool deferring) { m_deferring = deferring; }

    // The block at a vertical document position.
    QTextBlock blockAt(qreal y) const;
    // True when every block has its real height.
    bool isComplete() const;
    // True when the layout has nothing left to do in the background: every
    // block it lays out of its own accord is laid out (on a long page, those
    // near the view), and the styling has reached every block.
    bool isSettled() const;
    // True when the block is laid out, its height real.
    bool isLaidOut(const QTextBlock &block) const;

Q_SIGNALS:
    // Blocks laid out when first needed or in the background changed height:
    // what follows them moved. Reported once the event loop runs again.
    void lazilyMoved();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // What is known of a block.
    enum class Known : char { estimate, lines };

    void reset();
    void layoutBlock(int number) const;
    void ensureLaidOut(int number) const;
    void keepGlyphsOf(const QTextBlock &block) const;
    qreal estimate(const QTextBlock &block, const QFontMetricsF &metrics) const;
    qreal width() const;
    qreal top(int number) const; // of the block's space, margin included
    qreal frameTop() const;
    void setHeight(int number, qreal height) const;
    void rebuildTree() const;
    void layoutSome();
    bool isLazy() const;
    void layoutNear();
    void noteDrawn(qreal top, qreal bottom);
    void layOutForDrawing(qreal top, qreal bottom) const;
    int backgroundEnd() const;
    void noteMoved(qreal top) const;
    void reportMoved();

    // Fenwick tree over m_heights.
    mutable std::vector<qreal> m_heights;
    mutable std::vector<Known> m_known;
    mutable std::vector<qreal> m_tree;
    mutable qreal m_total = 0;
    std::function<bool(const QTextBlock &)> m_prepare;
    std::function<int()> m_readyEnd;
    Mover m_mover;
    Span m_span;
    Decorate m_decorate;
    mutable bool m_preparing = false;
    bool m_deferring = false;
    mutable bool m_inChange = false; // laying out inside documentChanged, which reports itself
    mutable int m_layouts = 0; // blocks laid out so far
    qreal m_topInset = 0;
    mutable qreal m_movedFrom = -1; // lowest top of a block that changed height lazily; -1 for none
    mutable QTextCursor m_edited; // at the block that keeps its glyphs; null for none
    QTimer m_background;
    int m_backgroundNext = 0;
    // What was drawn last, in document coordinates: a long page lays out
    // the blocks near it.
    qreal m_drawnTop = 0;
    qreal m_drawnBottom = 0;
};

} // namespace tavorn
