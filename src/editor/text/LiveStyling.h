#pragma once

#include "editor/text/CharFormats.h"
#include "editor/text/MarkdownStyler.h"
#include "ui/style/Appearance.h"

#include <QObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <optional>

namespace tavorn {

// Keeps the styling of a document in step with its text: after a change it
// restyles only the lines the change can affect (the changed lines and
// their neighbours, whole tables, and the lines up to where a fence opened
// or closed stops making a difference). Character styles go into the
// blocks' layout formats, which add no undo step; paragraph geometry goes
// into block formats; the markers for drawing stay in each block's data.
class LiveStyling final : public QObject
{
    Q_OBJECT

public:
    // `text` is the exact text the document shows, kept by the owner; every
    // call below expects the document and `text` to agree.
    LiveStyling(QTextDocument *document, const QString &text, QObject *parent = nullptr);

    using Loader = std::function<void(const QUrl &, QObject *context, std::function<void()> then)>;
    // Where images come from (ImageCache::shared() unless a test says
    // otherwise).
    void setImages(ImageLookup lookup, Loader loader);
    // Which image addresses may be fetched (none until this is called), and
    // every line with an image restyled by it.
    void setImagePolicy(std::function<bool(const QUrl &)> mayLoad);

    // The paragraphs being edited: blocks first to last; none without focus.
    void setActiveBlocks(std::optional<std::pair<int, int>> blocks);
    std::optional<std::pair<int, int>> activeBlocks() const { return m_active; }
    // Restyles the tables and images, unless a restyleAll follows.
    void setMaxImageWidth(qreal width, bool restyle = true);
    qreal maxImageWidth() const { return m_maxImageWidth; }
    // Takes effect at the next restyleAll.
    void setAppearance(Appearance appearance);
    Appearance appearance() const { return m_appearance; }

    // After a change of the text: position and length of the inserted text,
    // and the paragraphs being edited now.
    void textChanged(int position, int insertedLength, std::optional<std::pair<int, int>> active);
    // Everything again (a new text size, a new document).
    void restyleAll();
    // A text just put into the document: its first lines at once, those of
    // a long page after them in the background, in short slices. Until
    // then, changes restyle only lines above them.
    void styleNewText();
    // The number of the first block the background has yet to style (the
    // block count once every line is styled).
    int firstUnstyled() const;
    // Styles at once every line the background has yet to reach down to
    // block `last`.
    void styleThrough(int last);

    // Hands a block's character formats to its layout when they are not there
    // yet; the document layout calls it before laying the block out. True
    // when it set them.
    bool prepare(const QTextBlock &block);

    // True while styling writes block formats (not a change of the text).
    bool isApplying() const { return m_applying; }
    const StyleMetrics &metrics() const { return m_metrics; }
    CharFormats &formats() { return m_formats; }

    // The block format of a plain paragraph after another one: what most
    // lines of a page get, so a new text can start with it.
    static QTextBlockFormat paragraphFormat();

    // What the styling decided for a block; null before it was styled.
    static const LineStyle *lineStyle(const QTextBlock &block);

Q_SIGNALS:
    // The blocks whose styling was just written and draws differently, first
    // to last (restyled lines that stay as they were are left out), and
    // whether their drawing reaches into the blocks beside them: false when
    // only their glyphs' formats changed.
    void restyled(int first, int last, bool reachesNeighbours);

private:
    class Source;
    void restyle(int first, int last);
    std::optional<std::pair<int, int>> heldActive() const;
    void takeActive(std::optional<std::pair<int, int>> blocks);
    void restyleActiveChange(std::optional<std::pair<int, int>> previous);
    void restyleWhere(const std::function<bool(const LineStyle &)> &matches);
    void takeMetrics();
    void styleFrom(int first, int last);
    void styleSome();
    void apply(MarkdownStyler::Result &result, FenceState fenceIn);
    void loadImages(const QList<QUrl> &urls);
    void reportRestyled();
    MarkdownStyler styler() const;

    QTextDocument *m_document;
    const QString &m_text;
    StyleMetrics m_metrics;
    Appearance m_appearance;
    CharFormats m_formats;
    ImageLookup m_lookup;
    Loader m_loader;
    std::optional<std::pair<int, int>> m_active;
    QTextBlock m_activeFirst;
    QTextBlock m_activeLast;
    qreal m_maxImageWidth = 640;
    bool m_applying = false;
    int m_formatsGeneration = 0;
    int m_touchedFrom = -2; // blocks of the text change being restyled
    int m_touchedTo = -2;
    int m_restyledFirst = -1; // blocks written since the last restyled()
    int m_restyledLast = -1;
    bool m_restyledNeighbours = false;
    QTextCursor m_unstyled; // at the first block still to style; null when none
    QTimer m_background;
};

} // namespace tavorn
