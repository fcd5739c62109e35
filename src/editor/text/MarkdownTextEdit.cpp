#include "editor/text/MarkdownTextEdit.h"

#include "editor/slash/SlashMenu.h"
#include "editor/text/DecorationPainter.h"
#include "editor/text/EditorColors.h"
#include "editor/text/MarkdownDocumentLayout.h"
#include "editor/text/MarkdownKeys.h"
#include "platform/Text.h"
#include "ui/style/Symbols.h"
#include "ui/style/TextShortcutGuard.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Marks the text this view hands out, with the view's address.
const QString ownTextFormat = u"application/x-tavorn-editor-text"_s;

// Characters a document cannot hold inside a paragraph are shown as
// stand-ins of the same length; the exact text keeps the originals.
QChar displayChar(QChar c)
{
    switch (c.unicode()) {
    case u'\r':
        return QChar(0x240D);
    case 0x2029:
    case 0xFDD0:
    case 0xFDD1:
        return QChar(0xFFFD);
    default:
        return c;
    }
}

QString displayForm(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = displayChar(c);
    return out;
}

} // namespace

MarkdownTextEdit::MarkdownTextEdit(QWidget *parent) : QTextEdit(parent)
{
    auto *layout = new MarkdownDocumentLayout(document());
    document()->setDocumentLayout(layout);
    layout->setDecorations(&DecorationPainter::span,
                           [this](QPainter &painter, const QTextBlock &first, const QTextBlock &last) {
                               DecorationPainter::paint(painter, *this, first, last);
                           });
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAccessibleName(u"Contenido de la página"_s);
    TextShortcutGuard::install(this);
    viewport()->setMouseTracking(true);
    document()->setUndoRedoEnabled(false);
    resetFrame();

    m_styling = new LiveStyling(document(), m_text, this);
    layout->setBlockPreparer([this](const QTextBlock &block) { return m_styling->prepare(block); });
    layout->setReadyBlocks([this] { return m_styling->firstUnstyled(); });
    layout->setMover([this](qreal from, qreal by) { return moveShownBelow(from, by); });
    connect(m_styling, &LiveStyling::restyled, this, &MarkdownTextEdit::repaintBlocks);
    connect(document(), &QTextDocument::contentsChange, this, &MarkdownTextEdit::contentsChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &MarkdownTextEdit::cursorMoved);
    connect(this, &QTextEdit::selectionChanged, this, &MarkdownTextEdit::cursorMoved);
    connect(layout, &MarkdownDocumentLayout::lazilyMoved, this, &MarkdownTextEdit::keepPlace);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        styleShownLines();
        placeHeader();
        if (!m_keepingPlace)
            notePlace();
    });
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(0);
    connect(&m_flushTimer, &QTimer::timeout, this, &MarkdownTextEdit::flush);
    m_findIndicatorTimer.setSingleShot(true);
    m_findIndicatorTimer.setInterval(1200);
    connect(&m_findIndicatorTimer, &QTimer::timeout, this, [this] {
        m_findIndicator.reset();
        setExtraSelections({});
    });

    viewport()->setAutoFillBackground(false);
    applyTheme();
    followTheme(this, [this] { applyTheme(); });
    m_styling->restyleAll();
}

MarkdownTextEdit::~MarkdownTextEdit() = default;

void MarkdownTextEdit::applyTheme()
{
    // What shows now stays in view while the page is laid out again.
    notePlace();
    const Appearance appearance = Appearance::current();
    QPalette colors = palette();
    colors.setColor(QPalette::Text, Theme::color(Theme::primaryNS, appearance)); // the insertion point
    colors.setColor(QPalette::Base, Qt::transparent);
    QColor selection = Theme::color(EditorColors::selection, appearance);
    selection.setAlphaF(0.25f);
    colors.setColor(QPalette::Highlight, selection);
    colors.setBrush(QPalette::HighlightedText, Qt::NoBrush);
    setPalette(colors);
    m_styling->setAppearance(appearance);
    document()->setDefaultFont(StyleMetrics::current().bodyFont());
    // A new text size changes every font.
    m_styling->restyleAll();
}

void MarkdownTextEdit::resetFrame()
{
    // No side inset, 8 pixels above and below.
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(0);
    frame.setRightMargin(0);
    frame.setTopMargin(8);
    frame.setBottomMargin(8);
    document()->rootFrame()->setFrameFormat(frame);
}

void MarkdownTextEdit::setText(const QString &text)
{
    m_internalEdit = true;
    setPlainText(QString());
    resetFrame();
    {
        // Every paragraph starts with the plain paragraph's format, so that
        // styling changes only the lines that differ from it.
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        cursor.setBlockFormat(LiveStyling::paragraphFormat());
        cursor.insertText(displayForm(text));
        cursor.endEditBlock();
    }
    setTextCursor(QTextCursor(document()));
    m_text = text;
    m_internalEdit = false;
    m_pending.clear();
    m_undo.clear();
    m_lastSelection = selection();
    if (m_text.size() != document()->characterCount() - 1)
        resyncFromDocument();
    m_styling->setMaxImageWidth(maxImageWidth(), false);
    updateActive();
    m_styling->styleNewText();
    // A new text starts at its top, whatever the view showed before.
    verticalScrollBar()->setValue(0);
    notePlace();
}

TextSelection MarkdownTextEdit::selection() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void MarkdownTextEdit::setSelection(TextSelection selection)
{
    const int size = int(m_text.size());
    QTextCursor cursor(document());
    cursor.setPosition(qBound(0, selection.location, size));
    cursor.setPosition(qBound(0, selection.end(), size), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

qreal MarkdownTextEdit::maxImageWidth() const
{
    const qreal width = document()->textWidth();
    return width > 50 ? width : 640;
}

bool MarkdownTextEdit::isInCode(int position) const
{
    const LineStyle *style = LiveStyling::lineStyle(document()->findBlock(position));
    return style && style->block == BlockKind::code;
}

bool MarkdownTextEdit::replace(int start, int length, const QString &replacement, TextSelection after)
{
    if (isReadOnly())
        return false;
    flush();
    start = qBound(0, start, int(m_text.size()));
    length = qBound(0, length, int(m_text.size()) - start);
    const TextSelection before = selection();
    const QString removed = m_text.mid(start, length);
    applyRaw(start, length, replacement);
    m_undo.record({start, removed, replacement, before, after, false});
    setSelection(after);
    m_lastSelection = selection();
    afterChange(start, int(replacement.size()));
    notePlace();
    return true;
}

void MarkdownTextEdit::applyRaw(int start, int length, const QString &replacement)
{
    m_internalEdit = true;
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.insertText(displayForm(replacement));
    m_internalEdit = false;
    const QString removed = m_text.mid(start, length);
    m_text.replace(start, length, replacement);
    noteHeadingLines(start, removed, replacement);
    if (m_text.size() != document()->characterCount() - 1)
        resyncFromDocument();
}

void MarkdownTextEdit::noteHeadingLines(int start, const QString &removed, const QString &inserted)
{
    // The lines around the change as they are now: a "#" there, or in what
    // went, may make or unmake a heading (a line break removed before "##",
    // a title typed after it). Only this line is looked at, never the page.
    const qsizetype from = start > 0 ? m_text.lastIndexOf(u'\n', start - 1) + 1 : 0;
    qsizetype to = m_text.indexOf(u'\n', start + inserted.size());
    if (to < 0)
        to = m_text.size();
    if (removed.contains(u'#') || QStringView(m_text).sliced(from, to - from).contains(u'#'))
        m_headingLinesTouched = true;
}

void MarkdownTextEdit::afterChange(int start, int insertedLength)
{
    m_styling->textChanged(start, insertedLength, activeBlocks());
    reportChange();
}

void MarkdownTextEdit::reportChange()
{
    if (std::exchange(m_widthChanged, false))
        takeWidth();
    Q_EMIT textEdited();
    if (std::exchange(m_headingLinesTouched, false))
        Q_EMIT headingLinesEdited();
    if (m_slashMenu)
        m_slashMenu->update();
}

void MarkdownTextEdit::undoText()
{
    flush();
    const auto step = m_undo.undo();
    if (!step)
        return;
    applyRaw(step->start, int(step->inserted.size()), step->removed);
    setSelection(step->before);
    m_lastSelection = selection();
    afterChange(step->start, int(step->removed.size()));
}

void MarkdownTextEdit::redoText()
{
    flush();
    const auto step = m_undo.redo();
    if (!step)
        return;
    applyRaw(step->start, int(step->removed.size()), step->inserted);
    setSelection(step->after);
    m_lastSelection = selection();
    afterChange(step->start, int(step->inserted.size()));
}

QString MarkdownTextEdit::documentText(int position, int length) const
{
    QString out;
    out.reserve(length);
    QTextBlock block = document()->findBlock(position);
    int at = position;
    while (out.size() < length && block.isValid()) {
        const QString text = block.text();
        const int offset = at - block.position();
        const QString part = text.mid(offset, length - out.size());
        out += part;
        at += int(part.size());
        if (out.size() < length) {
            out += u'\n';
            ++at;
            block = block.next();
        }
    }
    return out;
}

void MarkdownTextEdit::resyncFromDocument()
{
    // Only when the document changed in a way we could not follow: the
    // shown text becomes the text (stand-ins included).
    m_text = documentText(0, document()->characterCount() - 1);
    m_headingLinesTouched = true;
}

void MarkdownTextEdit::contentsChanged(int position, int removed, int added)
{
    if (m_internalEdit || m_styling->isApplying())
        return;
    // Qt may report more than what changed (around the first block, or the
    // whole document); the window is narrowed to what really differs.
    const int documentLength = document()->characterCount() - 1;
    const int textLength = int(m_text.size());
    position = qBound(0, position, qMin(documentLength, textLength));
    added = qMin(added, documentLength - position);
    removed = added - (documentLength - textLength);
    if (removed < 0 || position + removed > textLength) {
        position = 0;
        removed = textLength;
        added = documentLength;
    }
    const QString fresh = documentText(position, added);
    int head = 0;
    while (head < removed && head < added && displayChar(m_text[position + head]) == fresh[head])
        ++head;
    int tail = 0;
    while (tail < removed - head && tail < added - head
           && displayChar(m_text[position + removed - 1 - tail]) == fresh[added - 1 - tail])
        ++tail;
    if (removed - head - tail == 0 && added - head - tail == 0)
        return;
    const int start = position + head;
    Pending change{start, m_text.mid(start, removed - head - tail), fresh.mid(head, added - head - tail),
                   m_lastSelection};
    m_text.replace(start, change.removed.size(), change.inserted);
    noteHeadingLines(start, change.removed, change.inserted);
    // Styled here, inside the document's change: the layout that follows
    // lays the lines out once, with their new formats, not once before the
    // styling and again after it.
    {
        const QScopedValueRollback inChange(m_inDocumentChange, true);
        m_styling->textChanged(start, int(change.inserted.size()), activeBlocks());
    }
    m_pending.append(std::move(change));
    m_flushTimer.start();
}

MarkdownDocumentLayout *MarkdownTextEdit::markdownLayout() const
{
    return static_cast<MarkdownDocumentLayout *>(document()->documentLayout());
}

void MarkdownTextEdit::repaintBlocks(int first, int last, bool withNeighbours)
{
    // A block's drawing reaches into its neighbours (the spacing above it, a
    // code box's edge) and depends on the next one's spacing: they are
    // repainted too, unless only glyphs changed.
    const MarkdownDocumentLayout *layout = markdownLayout();
    const int reach = withNeighbours ? 1 : 0;
    const QRectF area = layout->areaOf(first - reach, last + reach).adjusted(0, -4, 0, 4);
    viewport()->update(area.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value())
                           .toAlignedRect()
                           .intersected(viewport()->rect()));
}

bool MarkdownTextEdit::moveShownBelow(qreal from, qreal by)
{
    // A line that starts or stops wrapping moves the lines below it: an
    // opaque view moves their pixels instead of painting them again. Only
    // by whole pixels (glyphs land on the same pixels as if painted there),
    // and not over a widget the view holds, which would not move with them.
    if (!m_backdrop || by != std::round(by))
        return false;
    // What moves, from where it starts or where it goes, whichever is higher.
    const QRect shown = viewport()->rect();
    const int top = qMax(0, int(std::ceil(qMin(from, from + by) - verticalScrollBar()->value())));
    if (by == 0 || top >= shown.height())
        return true;
    const QRect below(0, top, shown.width(), shown.height() - top);
    for (const QObject *child : viewport()->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (widget && widget->isVisible() && widget->geometry().intersects(below))
            return false;
    }
    viewport()->scroll(0, int(by), below);
    return true;
}

void MarkdownTextEdit::styleShownLines()
{
    // A long page scrolled past what the background has styled so far is
    // styled down to the bottom of the view before it is painted.
    const MarkdownDocumentLayout *layout = markdownLayout();
    const QTextBlock last = layout->blockAt(verticalScrollBar()->value() + viewport()->height());
    m_styling->styleThrough(last.blockNumber() + 1);
}

void MarkdownTextEdit::cursorMoved()
{
    if (m_internalEdit)
        return;
    m_moved = true;
    m_flushTimer.start();
}

void MarkdownTextEdit::flush()
{
    // Not while the document reports a change: the styling's own edits
    // then report the caret (and Qt asks the input method) before the
    // change is recorded; the timer or the event that follows flushes.
    if (m_inDocumentChange)
        return;
    m_flushTimer.stop();
    if (!m_pending.isEmpty()) {
        const QList<Pending> changes = std::exchange(m_pending, {});
        for (const Pending &change : changes) {
            const TextSelection after{change.start + int(change.inserted.size()), 0};
            m_undo.record({change.start, change.removed, change.inserted, change.before, after, true});
        }
        m_moved = false;
        m_lastSelection = selection();
        // Each change was styled as it came; only the caret's lines may
        // have moved since.
        updateActive();
        reportChange();
        revealHeader();
        notePlace();
        return;
    }
    if (m_moved) {
        m_moved = false;
        stepOverLineEnd();
        if (!(selection() == m_lastSelection))
            m_undo.breakTyping();
        m_lastSelection = selection();
        updateActive();
        if (m_slashMenu)
            m_slashMenu->update();
        revealHeader();
        notePlace();
    }
}

void MarkdownTextEdit::revealHeader()
{
    // On the first line the header above it shows too, when there is room.
    QScrollBar *bar = verticalScrollBar();
    if (!m_header || bar->value() == 0 || textCursor().blockNumber() != 0)
        return;
    const QRect caret = cursorRect();
    if (caret.top() >= 0 && caret.bottom() + bar->value() < viewport()->height())
        bar->setValue(0);
}

void MarkdownTextEdit::stepOverLineEnd()
{
    // The caret never rests inside a "\r\n" line end, where typing would split
    // it: it goes on to the side it was heading for.
    const TextSelection now = selection();
    const int at = now.location;
    if (now.length != 0 || at <= 0 || at >= m_text.size() || m_text[at - 1] != u'\r' || m_text[at] != u'\n')
        return;
    const bool fromBefore = m_lastSelection.length == 0 && m_lastSelection.location == at - 1;
    setSelection({fromBefore ? at + 1 : at - 1, 0});
}

std::optional<std::pair<int, int>> MarkdownTextEdit::activeBlocks() const
{
    if (!m_focused)
        return std::nullopt;
    const QTextCursor cursor = textCursor();
    const int first = document()->findBlock(cursor.selectionStart()).blockNumber();
    const int last = document()->findBlock(cursor.selectionEnd()).blockNumber();
    return std::pair{first, last};
}

void MarkdownTextEdit::updateActive()
{
    m_styling->setActiveBlocks(activeBlocks());
}

bool MarkdownTextEdit::event(QEvent *event)
{
    // The window's update requests pass through eventFilter.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        window()->installEventFilter(this);
    const bool result = QTextEdit::event(event);
    if (!m_pending.isEmpty() || m_moved)
        flush();
    return result;
}

bool MarkdownTextEdit::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && (!m_pending.isEmpty() || m_moved))
        flush();
    if (event->type() == QEvent::Paint && m_backdrop) {
        QPainter painter(viewport());
        painter.fillRect(static_cast<QPaintEvent *>(event)->rect(), Theme::color(*m_backdrop));
    }
    const bool result = QTextEdit::viewportEvent(event);
    if (event->type() != QEvent::Paint && (!m_pending.isEmpty() || m_moved))
        flush();
    return result;
}

void MarkdownTextEdit::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    const int key = event->key();
    if (m_slashMenu && (plain || key == Qt::Key_Backtab)) {
        std::optional<SlashMenu::Command> command;
        if (key == Qt::Key_Down)
            command = SlashMenu::Command::down;
        else if (key == Qt::Key_Up)
            command = SlashMenu::Command::up;
        else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)
            command = SlashMenu::Command::accept;
        else if (key == Qt::Key_Escape)
            command = SlashMenu::Command::cancel;
        if (command && m_slashMenu->handle(*command)) {
            event->accept();
            return;
        }
    }
    if (event->matches(QKeySequence::Undo)) {
        undoText();
        return;
    }
    if (event->matches(QKeySequence::Redo) || (mods == Qt::ControlModifier && key == Qt::Key_Y)) {
        redoText();
        return;
    }
    flush();
    const auto inCode = [this](int position) { return isInCode(position); };
    const bool isReturn = (key == Qt::Key_Return || key == Qt::Key_Enter) && (plain || mods == Qt::ShiftModifier);
    MarkdownKeys::Result result;
    if (isReturn)
        result = MarkdownKeys::returnKey(m_text, selection(), inCode);
    else if (key == Qt::Key_Backspace && plain)
        result = MarkdownKeys::backspaceKey(m_text, selection(), inCode);
    else if (key == Qt::Key_Tab && plain)
        result = MarkdownKeys::tabKey(m_text, selection(), inCode, true);
    else if (key == Qt::Key_Backtab)
        result = MarkdownKeys::tabKey(m_text, selection(), inCode, false);
    if (result.handled && !isReadOnly()) {
        if (result.edit)
            apply(*result.edit);
        else if (result.selection)
            setSelection(*result.selection);
        ensureCursorVisible();
        event->accept();
        return;
    }
    if (isReturn) {
        // A line break of our own: Qt's would turn an empty paragraph into
        // something else instead, and Shift would give a line separator.
        const TextSelection at = selection();
        if (replace(at.location, at.length, u"\n"_s, {at.location + 1, 0}))
            ensureCursorVisible();
        event->accept();
        return;
    }
    if (key == Qt::Key_Home && (plain || mods == Qt::ShiftModifier) && homeInItem(mods == Qt::ShiftModifier)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool MarkdownTextEdit::homeInItem(bool select)
{
    // On the first line of a bullet or task item, Home stops where the item's
    // text starts: its marker is drawn, and a caret before it would delete it.
    QTextCursor cursor = textCursor();
    const QTextLine line = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
    if (line.isValid() && line.lineNumber() > 0)
        return false;
    const auto target
        = MarkdownKeys::itemTextStart(m_text, cursor.position(), [this](int position) { return isInCode(position); });
    if (!target)
        return false;
    cursor.setPosition(*target, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

std::optional<int> MarkdownTextEdit::positionAt(QPoint point, bool onCharacter) const
{
    const QPointF doc = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QTextBlock block = document()->begin().isValid() ? cursorForPosition(point).block() : QTextBlock();
    if (!block.isValid())
        return std::nullopt;
    const QTextLayout *layout = block.layout();
    const QPointF local = doc - blockOrigin(block);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (local.y() < line.y() || local.y() > line.y() + line.height())
            continue;
        if (onCharacter && (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth()))
            return std::nullopt;
        const int offset = line.xToCursor(
            local.x(), onCharacter ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
        return block.position() + offset;
    }
    return std::nullopt;
}

std::optional<QUrl> MarkdownTextEdit::linkAt(QPoint point) const
{
    const std::optional<QString> target = linkTargetAt(point);
    if (!target)
        return std::nullopt;
    return QUrl(*target, QUrl::StrictMode);
}

std::optional<QString> MarkdownTextEdit::linkTargetAt(QPoint point) const
{
    const auto position = positionAt(point, true);
    if (!position)
        return std::nullopt;
    const QTextBlock block = document()->findBlock(*position);
    const LineStyle *style = LiveStyling::lineStyle(block);
    if (!style)
        return std::nullopt;
    const int offset = *position - block.position();
    for (const LinkSpan &link : style->links) {
        if (offset >= link.start && offset < link.start + link.length)
            return link.target;
    }
    return std::nullopt;
}

QRect MarkdownTextEdit::imageArea(const QTextBlock &block) const
{
    const QRectF area = DecorationPainter::imageRect(*this, block);
    if (area.isEmpty())
        return {};
    const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return area.translated(-scrolled).toAlignedRect();
}

std::optional<QString> MarkdownTextEdit::blockedImageHostAt(QPoint point) const
{
    const QTextBlock block = cursorForPosition(point).block();
    const LineStyle *style = LiveStyling::lineStyle(block);
    if (!style || !style->image || style->image->blockedHost.isEmpty() || !imageArea(block).contains(point))
        return std::nullopt;
    return style->image->blockedHost;
}

bool MarkdownTextEdit::handleTaskClick(QPoint point)
{
    const QPointF doc = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QTextBlock block = cursorForPosition(point).block();
    const LineStyle *style = LiveStyling::lineStyle(block);
    if (!style || m_text.isEmpty())
        return false;
    const QTextLayout *layout = block.layout();
    const QPointF origin = blockOrigin(block);
    for (const Decoration &decoration : style->decorations) {
        if (decoration.kind != Decoration::Kind::task && decoration.kind != Decoration::Kind::taskDone)
            continue;
        const QTextLine line = layout->lineForTextPosition(decoration.start);
        if (!line.isValid())
            continue;
        const qreal left = origin.x() + line.cursorToX(decoration.start) - 4;
        const qreal right = origin.x() + line.cursorToX(decoration.start + decoration.length) + 4;
        const qreal top = origin.y() + line.y() - 2;
        const qreal bottom = origin.y() + line.y() + line.height() + 2;
        if (doc.x() < left || doc.x() > right || doc.y() < top || doc.y() > bottom)
            continue;
        if (!isReadOnly())
            apply(MarkdownKeys::toggleTask(m_text, block.position() + decoration.start, selection()));
        return true;
    }
    return false;
}

std::optional<int> MarkdownTextEdit::tableTarget(QPoint point) const
{
    const QPointF doc = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QTextBlock block = cursorForPosition(point).block();
    const LineStyle *style = LiveStyling::lineStyle(block);
    if (!style || !style->table || style->tableSeparator)
        return std::nullopt;
    const QPointF origin = blockOrigin(block);
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineAt(0);
    const qreal top = origin.y() + line.y();
    if (doc.y() < top || doc.y() > top + line.height())
        return std::nullopt;
    const int column = style->table->columnAt(doc.x() - origin.x() - line.x());
    if (column < 0)
        return std::nullopt;
    QList<int> pipes;
    const QString text = block.text();
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'|')
            pipes.append(i);
    }
    if (column >= pipes.size() - 1)
        return std::nullopt;
    int target = pipes[column] + 1;
    if (target < text.size() && text[target] == u' ')
        ++target;
    return block.position() + target;
}

void MarkdownTextEdit::mousePressEvent(QMouseEvent *event)
{
    flush();
    m_tableTarget.reset();
    m_pressedLink.reset();
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        if (handleTaskClick(point)) {
            event->accept();
            return;
        }
        // On the press, as a task box: the line it is on may become the
        // one being edited before the button is released.
        if (const std::optional<QString> host = blockedImageHostAt(point)) {
            event->accept();
            Q_EMIT showImagesRequested(*host);
            return;
        }
        m_tableTarget = tableTarget(point);
        m_pressedLink = linkTargetAt(point);
    }
    QTextEdit::mousePressEvent(event);
    if (m_tableTarget && selection().length == 0 && *m_tableTarget <= m_text.size())
        setSelection({*m_tableTarget, 0});
}

void MarkdownTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    const auto pressed = std::exchange(m_pressedLink, std::nullopt);
    if (event->button() == Qt::LeftButton && pressed && selection().length == 0) {
        const auto link = linkTargetAt(event->position().toPoint());
        // Last: whoever follows the link may close this view.
        if (link && *link == *pressed)
            Q_EMIT linkActivated(*link);
    }
}

void MarkdownTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    viewport()->setCursor(linkAt(point) || blockedImageHostAt(point) ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void MarkdownTextEdit::notePlace()
{
    // The caret's line while it shows, else the line at the top.
    const QRect caret = cursorRect();
    const bool caretShows = caret.bottom() >= 0 && caret.top() < viewport()->height();
    QTextCursor at(document());
    if (caretShows) {
        at.setPosition(textCursor().position());
    } else {
        MarkdownDocumentLayout *layout = markdownLayout();
        at.setPosition(layout->blockAt(verticalScrollBar()->value()).position());
    }
    m_place = {at, cursorRect(at).top(), caretShows};
}

void MarkdownTextEdit::keepPlace()
{
    // Lines above the place were laid out afresh and moved it: scroll with
    // it, so what shows stays where it was.
    QScrollBar *bar = verticalScrollBar();
    if (m_place.at.isNull() || bar->isSliderDown()) {
        notePlace();
        return;
    }
    const int moved = cursorRect(m_place.at).top() - m_place.offset;
    if (moved != 0) {
        const QScopedValueRollback keeping(m_keepingPlace, true);
        bar->setValue(bar->value() + moved);
    }
    // A taller line or a lower view can still push the caret out.
    if (m_place.caret) {
        const QRect caret = cursorRect();
        if (caret.top() < 0 || caret.bottom() > viewport()->height())
            ensureCursorVisible();
    }
}

void MarkdownTextEdit::setHeader(QWidget *header)
{
    m_header = header;
    header->setParent(viewport());
    header->installEventFilter(this);
    header->show();
    placeHeader();
}

void MarkdownTextEdit::setBackdrop(ColorPair backdrop)
{
    m_backdrop = backdrop;
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->update();
}

void MarkdownTextEdit::placeHeader()
{
    if (!m_header)
        return;
    const int width = viewport()->width();
    const int height = m_header->hasHeightForWidth() ? m_header->heightForWidth(width) : m_header->sizeHint().height();
    m_header->setGeometry(0, -verticalScrollBar()->value(), width, height);
    MarkdownDocumentLayout *layout = markdownLayout();
    if (layout->topInset() != height) {
        layout->setTopInset(height);
        // At the top the text moves with the header; further down what shows
        // stays where it is.
        if (m_keepingPlace)
            return;
        if (verticalScrollBar()->value() > 0)
            keepPlace();
        else
            notePlace();
    }
}

bool MarkdownTextEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The window repaints what is marked when its update request comes: a
    // change still to restyle is restyled, and its lines marked, before that.
    // Marked from inside the paint of an opaque viewport, they would be
    // dropped with that paint's region.
    if (event->type() == QEvent::UpdateRequest && watched == window() && (!m_pending.isEmpty() || m_moved))
        flush();
    // The header asks for another size when its title wraps anew.
    if (watched == m_header && event->type() == QEvent::LayoutRequest)
        placeHeader();
    return QTextEdit::eventFilter(watched, event);
}

void MarkdownTextEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    placeHeader();
    // A scroll bar appearing in the middle of an edit resizes the view while
    // the document and the text disagree: the width is taken after it.
    if (m_internalEdit || !m_pending.isEmpty())
        m_widthChanged = true;
    else
        takeWidth();
}

void MarkdownTextEdit::takeWidth()
{
    // Tables and images all over the page take the new width; they are laid
    // out again when shown or in the background.
    MarkdownDocumentLayout *layout = markdownLayout();
    layout->setDeferring(true);
    m_styling->setMaxImageWidth(maxImageWidth());
    layout->setDeferring(false);
}

void MarkdownTextEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    updateActive();
    Q_EMIT focusChanged();
}

void MarkdownTextEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // A menu or another window taking the keyboard for a moment is not the
    // person leaving the text.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (!m_focused)
        return;
    m_focused = false;
    if (m_slashMenu)
        m_slashMenu->close();
    updateActive();
    Q_EMIT focusChanged();
}

void MarkdownTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(contextMenu(event->pos()));
    menu->exec(event->globalPos());
}

QMenu *MarkdownTextEdit::contextMenu(QPoint position)
{
    auto menu = std::unique_ptr<QMenu>(createStandardContextMenu(position));
    // Undo and redo are this view's own.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == u"edit-undo") {
            action->disconnect();
            action->setEnabled(canUndo());
            connect(action, &QAction::triggered, this, &MarkdownTextEdit::undoText);
        } else if (action->objectName() == u"edit-redo") {
            action->disconnect();
            action->setEnabled(canRedo());
            connect(action, &QAction::triggered, this, &MarkdownTextEdit::redoText);
        }
    }
    const QList<PageModule> modules = m_modules();
    if (!modules.isEmpty()) {
        if (selection().length == 0)
            setSelection({cursorForPosition(position).position(), 0});
        auto *submenu = new QMenu(u"Añadir módulo"_s, menu.get());
        const QColor symbolColor = Theme::color(Theme::textBody);
        submenu->setIcon(Symbols::icon(u"square.stack.3d.up", 16, symbolColor));
        for (const PageModule &module : modules) {
            QAction *action = submenu->addAction(Symbols::icon(module.symbol, 16, symbolColor), module.title);
            const bool present = module.isPresent(m_text);
            action->setCheckable(true);
            action->setChecked(present);
            action->setToolTip(present ? u"Ya está en la página: clic para ir a él"_s : module.detail);
            connect(action, &QAction::triggered, this, [this, module] { Q_EMIT moduleChosen(module); });
        }
        submenu->setToolTipsVisible(true);
        QAction *first = menu->actions().value(0);
        menu->insertMenu(first, submenu);
        menu->insertSeparator(first);
    }
    return menu.release();
}

QList<ImagePayload> MarkdownTextEdit::images(const QMimeData *source) const
{
    QList<ImagePayload> payloads;
    if (source->hasUrls()) {
        bool anyFile = false;
        for (const QUrl &url : source->urls()) {
            if (!url.isLocalFile())
                continue;
            anyFile = true;
            if (auto payload = ImagePayload::fromFile(url.toLocalFile()))
                payloads.append(*payload);
        }
        if (anyFile)
            return payloads;
    }
    if (source->hasImage()) {
        if (auto payload = ImagePayload::fromImage(qvariant_cast<QImage>(source->imageData())))
            payloads.append(*payload);
    }
    return payloads;
}

bool MarkdownTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasUrls() || source->hasImage();
}

void MarkdownTextEdit::insertFromMimeData(const QMimeData *source)
{
    const QList<ImagePayload> payloads = images(source);
    if (!payloads.isEmpty()) {
        Q_EMIT imagesPasted(payloads);
        return;
    }
    if (!source->hasText())
        return;
    // Text from elsewhere takes this page's line ends.
    const QString text = isOwnText(source) ? source->text() : Text::unixLineEnds(source->text());
    const TextSelection at = selection();
    replace(at.location, at.length, text, {at.location + int(text.size()), 0});
    ensureCursorVisible();
}

QMimeData *MarkdownTextEdit::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    const TextSelection at = selection();
    data->setText(m_text.mid(at.location, at.length));
    data->setData(ownTextFormat, QByteArray::number(quintptr(this)));
    return data;
}

bool MarkdownTextEdit::isOwnText(const QMimeData *source) const
{
    return source->data(ownTextFormat) == QByteArray::number(quintptr(this));
}

void MarkdownTextEdit::dropEvent(QDropEvent *event)
{
    const QMimeData *source = event->mimeData();
    const QList<ImagePayload> payloads = images(source);
    if (!payloads.isEmpty()) {
        setSelection({cursorForPosition(event->position().toPoint()).position(), 0});
        Q_EMIT imagesPasted(payloads);
        event->acceptProposedAction();
        return;
    }
    if (!source->hasText() || isReadOnly()) {
        QTextEdit::dropEvent(event);
        return;
    }
    // Qt's own drop removes and inserts in two steps the text does not see
    // apart: here a drop is one edit, with the text as it was.
    QDragLeaveEvent leave;
    QTextEdit::dragLeaveEvent(&leave); // the drop caret goes
    flush();
    const int at = cursorForPosition(event->position().toPoint()).position();
    const TextSelection dragged = selection();
    const bool move = isOwnText(source) && event->dropAction() == Qt::MoveAction && dragged.length > 0;
    if (move) {
        const QString words = m_text.mid(dragged.location, dragged.length);
        if (at > dragged.end()) {
            replace(dragged.location, at - dragged.location, m_text.mid(dragged.end(), at - dragged.end()) + words,
                    {at - dragged.length, dragged.length});
        } else if (at < dragged.location) {
            replace(at, dragged.end() - at, words + m_text.mid(at, dragged.location - at), {at, dragged.length});
        }
        // A drop onto the dragged text itself changes nothing.
        event->setDropAction(Qt::MoveAction);
    } else {
        const QString text = isOwnText(source) ? source->text() : Text::unixLineEnds(source->text());
        replace(at, 0, text, {at + int(text.size()), 0});
        event->setDropAction(Qt::CopyAction);
    }
    event->accept();
    ensureCursorVisible();
}

QPointF MarkdownTextEdit::blockOrigin(const QTextBlock &block) const
{
    return document()->documentLayout()->blockBoundingRect(block).topLeft();
}

QRect MarkdownTextEdit::rangeRect(TextSelection range) const
{
    QTextCursor start(document());
    start.setPosition(qBound(0, range.location, int(m_text.size())));
    QTextCursor end(document());
    end.setPosition(qBound(0, range.end(), int(m_text.size())));
    return cursorRect(start).united(cursorRect(end));
}

void MarkdownTextEdit::showFindIndicator(TextSelection range)
{
    QTextEdit::ExtraSelection highlight;
    highlight.cursor = QTextCursor(document());
    highlight.cursor.setPosition(qBound(0, range.location, int(m_text.size())));
    highlight.cursor.setPosition(qBound(0, range.end(), int(m_text.size())), QTextCursor::KeepAnchor);
    QColor colour = Theme::color(Theme::primaryNS, m_styling->appearance());
    colour.setAlphaF(0.35f);
    highlight.format.setBackground(colour);
    setExtraSelections({highlight});
    m_findIndicator = range;
    m_findIndicatorTimer.start();
}

void MarkdownTextEdit::setSlashMenu(SlashMenu *menu)
{
    m_slashMenu = menu;
}

} // namespace tavorn
