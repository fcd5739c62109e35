#include "editor/text/MarkdownTextEdit.h"

#include "editor/slash/SlashMenu.h"
#include "editor/text/DecorationPainter.h"
#include "editor/text/EditorColors.h"
#include "editor/text/MarkdownDocumentLayout.h"
#include "editor/text/MarkdownKeys.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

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
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAccessibleName(u"Contenido de la página"_s);
    viewport()->setMouseTracking(true);
    document()->setUndoRedoEnabled(false);
    resetFrame();

    m_styling = new LiveStyling(document(), m_text, this);
    layout->setBlockPreparer([this](const QTextBlock &block) { return m_styling->prepare(block); });
    connect(m_styling, &LiveStyling::restyled, viewport(), qOverload<>(&QWidget::update));
    connect(document(), &QTextDocument::contentsChange, this, &MarkdownTextEdit::contentsChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &MarkdownTextEdit::cursorMoved);
    connect(this, &QTextEdit::selectionChanged, this, &MarkdownTextEdit::cursorMoved);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(0);
    connect(&m_flushTimer, &QTimer::timeout, this, &MarkdownTextEdit::flush);

    viewport()->setAutoFillBackground(false);
    applyTheme();
    followTheme(this, [this] { applyTheme(); });
    m_styling->restyleAll();
}

MarkdownTextEdit::~MarkdownTextEdit() = default;

void MarkdownTextEdit::applyTheme()
{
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
    m_styling->setMaxImageWidth(maxImageWidth());
    updateActive();
    m_styling->restyleAll();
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
    m_text.replace(start, length, replacement);
    if (m_text.size() != document()->characterCount() - 1)
        resyncFromDocument();
}

void MarkdownTextEdit::afterChange(int start, int insertedLength)
{
    m_styling->textChanged(start, insertedLength, activeBlocks());
    if (std::exchange(m_widthChanged, false))
        m_styling->setMaxImageWidth(maxImageWidth());
    Q_EMIT textEdited();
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
    m_pending.append(std::move(change));
    m_flushTimer.start();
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
    m_flushTimer.stop();
    if (!m_pending.isEmpty()) {
        const QList<Pending> changes = std::exchange(m_pending, {});
        int from = int(m_text.size());
        int to = 0;
        for (const Pending &change : changes) {
            const TextSelection after{change.start + int(change.inserted.size()), 0};
            m_undo.record({change.start, change.removed, change.inserted, change.before, after, true});
            from = qMin(from, change.start);
            to = qMax(to, change.start + int(change.inserted.size()));
        }
        m_moved = false;
        m_lastSelection = selection();
        afterChange(from, qMax(0, to - from));
        return;
    }
    if (m_moved) {
        m_moved = false;
        if (!(selection() == m_lastSelection))
            m_undo.breakTyping();
        m_lastSelection = selection();
        updateActive();
        if (m_slashMenu)
            m_slashMenu->update();
    }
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
    const bool result = QTextEdit::event(event);
    if (!m_pending.isEmpty() || m_moved)
        flush();
    return result;
}

bool MarkdownTextEdit::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && (!m_pending.isEmpty() || m_moved))
        flush();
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
    if (event->matches(QKeySequence::Redo)) {
        redoText();
        return;
    }
    flush();
    const auto inCode = [this](int position) { return isInCode(position); };
    MarkdownKeys::Result result;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (plain || mods == Qt::ShiftModifier))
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
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::ShiftModifier) {
        // Qt would insert a line separator; a page's lines end in '\n'.
        QKeyEvent plainReturn(QEvent::KeyPress, key, Qt::NoModifier, u"\r"_s);
        QTextEdit::keyPressEvent(&plainReturn);
        return;
    }
    QTextEdit::keyPressEvent(event);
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
    if (event->button() == Qt::LeftButton && m_pressedLink && selection().length == 0) {
        const auto link = linkTargetAt(event->position().toPoint());
        if (link && *link == *m_pressedLink)
            Q_EMIT linkActivated(*link);
    }
    m_pressedLink.reset();
}

void MarkdownTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    viewport()->setCursor(linkAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void MarkdownTextEdit::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        DecorationPainter::paint(painter, *this, event->rect());
    }
    QTextEdit::paintEvent(event);
}

void MarkdownTextEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // A scroll bar appearing in the middle of an edit resizes the view while
    // the document and the text disagree: the width is taken after it.
    if (m_internalEdit || !m_pending.isEmpty())
        m_widthChanged = true;
    else
        m_styling->setMaxImageWidth(maxImageWidth());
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
    const QString text = source->text();
    const TextSelection at = selection();
    replace(at.location, at.length, text, {at.location + int(text.size()), 0});
    ensureCursorVisible();
}

QMimeData *MarkdownTextEdit::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    const TextSelection at = selection();
    data->setText(m_text.mid(at.location, at.length));
    return data;
}

void MarkdownTextEdit::dropEvent(QDropEvent *event)
{
    const QList<ImagePayload> payloads = images(event->mimeData());
    if (!payloads.isEmpty()) {
        setSelection({cursorForPosition(event->position().toPoint()).position(), 0});
        Q_EMIT imagesPasted(payloads);
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dropEvent(event);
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

void MarkdownTextEdit::setSlashMenu(SlashMenu *menu)
{
    m_slashMenu = menu;
}

} // namespace tavorn
