#pragma once

#include "editor/slash/SlashMenu.h"
#include "editor/text/ImagePayload.h"
#include "editor/text/LiveStyling.h"
#include "editor/text/TextSelection.h"
#include "editor/text/TextUndoStack.h"
#include "model/ColorPair.h"
#include "model/PageModule.h"

#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <functional>

namespace tavorn {

class MarkdownDocumentLayout;

// The text view in which a page's Markdown is edited. The text stays plain
// Markdown, kept here exactly as given (no-break spaces, line separators and
// carriage returns included); the live styling colours and lays it out, and
// this view draws what the styling marks (code and quote backgrounds,
// bullets, task boxes, rules, table grids, images) behind the glyphs. It
// continues lists on Return, moves between table cells with Tab, toggles
// task boxes on click, hands pasted and dropped images to its owner and
// keeps its own undo history of text changes.
class MarkdownTextEdit final : public QTextEdit
{
    Q_OBJECT

public:
    explicit MarkdownTextEdit(QWidget *parent = nullptr);
    ~MarkdownTextEdit() override;

    const QString &text() const { return m_text; }
    // Replaces the whole text without an undo step and without textEdited.
    void setText(const QString &text);

    TextSelection selection() const;
    void setSelection(TextSelection selection);

    // The programmatic edit: one undo step, then textEdited. False (and
    // nothing changes) when the view is read-only.
    bool replace(int start, int length, const QString &replacement, TextSelection after);
    bool apply(const TextEdit &edit) { return replace(edit.start, edit.length, edit.replacement, edit.selection); }

    bool canUndo() const { return m_undo.canUndo(); }
    bool canRedo() const { return m_undo.canRedo(); }
    void undoText();
    void redoText();

    // True while the text has the keyboard focus; a popup opening over it
    // (a context menu, the slash menu) does not take it away.
    bool isFocused() const { return m_focused; }
    LiveStyling &styling() { return *m_styling; }
    // The widest an image may be drawn: the text width, or 640 before the
    // first layout.
    qreal maxImageWidth() const;
    // True when the position is inside a fenced code block.
    bool isInCode(int position) const;
    // The rectangle of a text range in viewport coordinates.
    QRect rangeRect(TextSelection range) const;
    // Where a block's line positions start, in document coordinates.
    QPointF blockOrigin(const QTextBlock &block) const;
    // The link under a viewport point.
    std::optional<QUrl> linkAt(QPoint point) const;
    // Its address as written.
    std::optional<QString> linkTargetAt(QPoint point) const;
    // Where the block's image or image placeholder is, in viewport
    // coordinates; empty when it has none.
    QRect imageArea(const QTextBlock &block) const;
    // The host named by the image placeholder under a viewport point.
    std::optional<QString> blockedImageHostAt(QPoint point) const;

    // A widget above the first line that scrolls with the text (the page's
    // pills and title): it spans the view's width and takes the height it
    // asks for that width. The view owns it.
    void setHeader(QWidget *header);
    QWidget *header() const { return m_header; }

    // The colour of what the view stands on. With one, the view fills its
    // area with it and is opaque: a repaint of a line repaints no widget
    // under the view. Without one (the default) the view is see-through.
    void setBackdrop(ColorPair backdrop);

    // Highlights a range for a moment, to show where the view went.
    void showFindIndicator(TextSelection range);
    std::optional<TextSelection> findIndicator() const { return m_findIndicator; }

    // The context menu at a viewport point: "Añadir módulo" first when the
    // page offers modules, then the standard entries with this view's undo.
    // The caller owns it.
    QMenu *contextMenu(QPoint position);

    void setSlashMenu(SlashMenu *menu);
    SlashMenu *slashMenu() const { return m_slashMenu; }
    void setModules(std::function<QList<PageModule>()> modules) { m_modules = std::move(modules); }

Q_SIGNALS:
    // After every change of the text by typing, a key, a click or a command.
    void textEdited();
    // After textEdited, when the change touched a line holding a "#": the
    // page's headings may have changed (a change anywhere else leaves them).
    void headingLinesEdited();
    void focusChanged();
    void imagesPasted(const QList<tavorn::ImagePayload> &images);
    // A click on a link: its address as written.
    void linkActivated(const QString &target);
    // A click on the placeholder of an image from `host`.
    void showImagesRequested(const QString &host);
    void moduleChosen(const tavorn::PageModule &module);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    struct Pending
    {
        int start = 0;
        QString removed;
        QString inserted;
        TextSelection before;
    };

    void contentsChanged(int position, int removed, int added);
    void cursorMoved();
    // The layout the constructor gives the document.
    MarkdownDocumentLayout *markdownLayout() const;
    void repaintBlocks(int first, int last, bool withNeighbours);
    bool moveShownBelow(qreal from, qreal by);
    void styleShownLines();
    void flush();
    void applyRaw(int start, int length, const QString &replacement);
    void afterChange(int start, int insertedLength);
    // What follows any change, once styled: the signals, the slash menu.
    void reportChange();
    void noteHeadingLines(int start, const QString &removed, const QString &inserted);
    void updateActive();
    std::optional<std::pair<int, int>> activeBlocks() const;
    void resyncFromDocument();
    void resetFrame();
    void takeWidth();
    void notePlace();
    void placeHeader();
    void revealHeader();
    bool homeInItem(bool select);
    void stepOverLineEnd();
    // Text this view put on a clipboard or into a drag: kept exactly.
    bool isOwnText(const QMimeData *source) const;
    void keepPlace();
    void applyTheme();
    QString documentText(int position, int length) const;
    QList<ImagePayload> images(const QMimeData *source) const;
    bool handleTaskClick(QPoint point);
    std::optional<int> tableTarget(QPoint point) const;
    std::optional<int> positionAt(QPoint point, bool onCharacter) const;

    QString m_text;
    LiveStyling *m_styling = nullptr;
    TextUndoStack m_undo;
    QList<Pending> m_pending;
    TextSelection m_lastSelection;
    bool m_internalEdit = false;
    bool m_moved = false;
    bool m_widthChanged = false;
    bool m_headingLinesTouched = false; // since the last afterChange
    bool m_inDocumentChange = false; // styling a typed change while the document reports it
    bool m_focused = false;
    QPointer<SlashMenu> m_slashMenu;
    QPointer<QWidget> m_header;
    std::function<QList<PageModule>()> m_modules = [] { return QList<PageModule>(); };
    // The line the view keeps in place while lines above it are laid out,
    // and its top in viewport pixels.
    struct Place
    {
        QTextCursor at;
        int offset = 0;
        bool caret = false; // the caret's line: it stays in view
    };
    Place m_place;
    bool m_keepingPlace = false;
    std::optional<QString> m_pressedLink;
    std::optional<int> m_tableTarget;
    QTimer m_flushTimer;
    std::optional<TextSelection> m_findIndicator;
    QTimer m_findIndicatorTimer;
    std::optional<ColorPair> m_backdrop;
};

} // namespace tavorn
