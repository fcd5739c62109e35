#pragma once

#include <QAbstractTextDocumentLayout>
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
// background.
class MarkdownDocumentLayout final : public QAbstractTextDocumentLayout
{
    Q_OBJECT

public:
    explicit MarkdownDocumentLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    // The rectangle of the block's lines; its top left is the origin of the
    // block layout's line positions.
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // Called before a block is laid out; true when it changed the block's
    // formats (they are set only for blocks about to be shown).
    void setBlockPreparer(std::function<bool(const QTextBlock &)> prepare) { m_prepare = std::move(prepare); }

    // The block at a vertical document position.
    QTextBlock blockAt(qreal y) const;
    // True when every block has its real height.
    bool isComplete() const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void reset();
    void layoutBlock(int number) const;
    void ensureLaidOut(int number) const;
    qreal estimate(const QTextBlock &block, qreal lineHeight) const;
    qreal width() const;
    qreal top(int number) const; // of the block's space, margin included
    void setHeight(int number, qreal height) const;
    void rebuildTree() const;
    void layoutSome();

    // Fenwick tree over m_heights.
    mutable std::vector<qreal> m_heights;
    mutable std::vector<char> m_laidOut;
    mutable std::vector<qreal> m_tree;
    mutable qreal m_total = 0;
    std::function<bool(const QTextBlock &)> m_prepare;
    mutable bool m_preparing = false;
    QTimer m_background;
    int m_backgroundNext = 0;
};

} // namespace tavorn
