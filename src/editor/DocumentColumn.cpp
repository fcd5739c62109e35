/*
 * Edits one page in a single column: property pills and title in a header inside the text view,
 * the text below, and module chips while the text is blank. Title edits are pushed into the draft,
 * while the draft pulls the content from the view through a callback; its reloaded signal refills
 * both. The page's other properties arrive through setPage, which rebuilds only the parts they
 * affect. The pills' menus change those properties through the app state and leave m_page alone,
 * so the pills show a new value only after the next setPage.
 */
#include "editor/DocumentColumn.h"

#include "app/AppState.h"
#include "editor/EditorWidgets.h"
#include "editor/MarkdownEditorController.h"
#include "editor/MarkdownTextView.h"
#include "editor/NewAreaDialog.h"
#include "editor/PageDraft.h"
#include "editor/PageImageHosts.h"
#include "editor/TitleField.h"
#include "editor/text/MarkdownTextEdit.h"
#include "model/PageModule.h"
#include "ui/style/AIWrittenBadge.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/KindIcon.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/TextShortcutGuard.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A row of content inside a capsule outline: the label of a property menu.
QWidget *pillContent(const QList<QWidget *> &items, QWidget *parent)
{
    auto *frame = new OutlinedFrame(-1, std::nullopt, Theme::borderStrong, parent);
    frame->setFixedHeight(26);
    auto *row = Box::row(frame, 6, {9, 0, 9, 0});
    for (QWidget *item : items) {
        // Items may arrive without a parent; the frame takes them over and deletes them with
        // itself.
        item->setParent(frame);
        row->addWidget(item, 0, Qt::AlignVCenter);
    }
    // Clicks pass through to the button that makePill puts around this content.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
}

QString reviewHelp(const QString &agent)
{
    return u"La ha escrito "_s + agent
        + u" por el MCP. Revísala: al editarla o marcarla como revisada, la marca se quita"_s;
}

} // namespace

// True for an empty text and for one of blanks and line breaks only. It stops at the first other
// character, so a page with real text costs next to nothing to test on each keystroke.
bool DocumentColumn::showsSuggestions(const QString &content)
{
    // Without trimmed(): that copies a long page ending in a blank line.
    return std::all_of(content.cbegin(), content.cend(), [](QChar c) { return c.isSpace(); });
}

DocumentColumn::DocumentColumn(AppState &state, PageDraft &draft, MarkdownEditorController &controller, QWidget *parent)
    : QWidget(parent), m_state(state), m_draft(draft), m_controller(controller)
{
    // The side margins leave 904 pixels of a 1000 pixel wide column, and the inner widget takes
    // them up to maxWidth.
    auto *outer = Box::row(this, 0, {48, 0, 48, 0});
    auto *inner = new QWidget(this);
    inner->setMaximumWidth(maxWidth);
    outer->addWidget(inner, 1);
    auto *column = Box::column(inner, 0);

    // Pills and title scroll with the text, as one column.
    auto *header = new QWidget;
    // Inside the text view, whose text colour is the caret's: labels take the window's.
    header->setBackgroundRole(QPalette::Window);
    auto *headerColumn = Box::column(header, 0, {0, 30, 0, 10});
    m_pillRow = Box::row(nullptr, 6, {0, 0, 0, 12});
    headerColumn->addLayout(m_pillRow);

    m_title = new TitleField(header);
    m_title->setPlaceholderText(u"Sin título"_s);
    m_title->setAccessibleName(u"Título de la página"_s);
    m_title->setTabChangesFocus(true);
    m_title->viewport()->setAutoFillBackground(false);
    // The filter sees Return before the field does, which keeps typed line breaks out of the
    // title.
    m_title->installEventFilter(this);
    TextShortcutGuard::install(m_title);
    followTheme(m_title, [this] {
        QFont font = Theme::font(30, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
        m_title->setFont(font);
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::Text, Theme::color(Theme::textStrong));
        palette.setColor(QPalette::Base, Qt::transparent);
        QColor placeholder = Theme::color(Theme::textFaint);
        palette.setColor(QPalette::PlaceholderText, placeholder);
        m_title->setPalette(palette);
    });
    connect(m_title, &QPlainTextEdit::textChanged, this, [this] {
        // loadFromDraft raises m_loading while it fills the field, so that loading does not mark
        // the draft as changed.
        if (m_loading)
            return;
        QString title = m_title->toPlainText();
        if (title.contains(u'\n')) {
            // A pasted line break: the title stays one paragraph.
            title.replace(u'\n', u' ');
            // setPlainText moves the caret to the start, so its place is noted first. Each break
            // becomes exactly one space, so the position still fits: in "a⏎b" with the caret at 3,
            // the result "a b" has it at 3 again.
            const int caret = m_title->textCursor().position();
            // Without the blocker, setPlainText would call this handler again from within itself.
            // The draft is told once, below, with the corrected title.
            const QSignalBlocker block(m_title);
            m_title->setPlainText(title);
            QTextCursor cursor = m_title->textCursor();
            cursor.setPosition(qMin(caret, int(title.size())));
            m_title->setTextCursor(cursor);
        }
        m_draft.setTitle(title);
        m_draft.changed();
    });
    headerColumn->addWidget(m_title);

    m_editor = new MarkdownTextView(&m_controller, inner);
    m_editor->textView()->setHeader(header);
    // The page panel's colour: typing repaints the lines, not the panel and
    // window behind them.
    m_editor->textView()->setBackdrop(Theme::panel);
    column->addWidget(m_editor, 1);
    // The draft reads the text from the view when it saves: typing copies
    // nothing.
    m_draft.setContentSource([view = QPointer<MarkdownTextEdit>(m_editor->textView())]() -> std::optional<QString> {
        // The draft may ask after the view is gone; the guarded pointer then yields no text
        // instead of an empty one, which would read as a blank page.
        if (!view)
            return std::nullopt;
        return view->text();
    });
    connect(m_editor, &MarkdownTextView::textChanged, this, [this] {
        // The draft is told that the content differs before changed() reports the edit; no text is
        // handed over here.
        m_draft.contentEdited();
        m_draft.changed();
        updateSuggestions();
    });
    connect(m_editor, &MarkdownTextView::imagesPasted, this, &DocumentColumn::imagesPasted);
    connect(m_editor, &MarkdownTextView::pageLinkActivated, this, &DocumentColumn::pageLinkActivated);
    connect(m_editor->textView(), &MarkdownTextEdit::showImagesRequested, this, [this](const QString &host) {
        // The permission is stored per product, and before the first setPage there is none to
        // store it for.
        if (!m_hasPage)
            return;
        PageImageHosts::allow(m_state, m_page.productID, host);
        followImagePolicy();
    });

    // A child of the viewport and in no layout of its parent, so it floats over the text;
    // placeSuggestions sets its geometry by hand.
    m_suggestions = new QWidget(m_editor->textView()->viewport());
    m_suggestions->setBackgroundRole(QPalette::Window);
    auto *suggestions = Box::column(m_suggestions, 10);
    auto *prompt = makeLabel(u"Escribe, pulsa «/» o empieza con un módulo:"_s, {13, Theme::textFaint}, m_suggestions);
    prompt->setAttribute(Qt::WA_TransparentForMouseEvents);
    suggestions->addWidget(prompt);
    m_chips = new QHBoxLayout;
    m_chips->setSpacing(8);
    m_chips->addStretch(1);
    suggestions->addLayout(m_chips);
    m_suggestions->hide();
    // Scrolling moves the header and wrapping pills or title resize it; eventFilter uses both to
    // keep the suggestions just below.
    header->installEventFilter(this);

    connect(&m_draft, &PageDraft::reloaded, this, &DocumentColumn::loadFromDraft);
    addShortcuts();
    // Comes last because it writes to the title, the editor and the suggestions, which must all
    // exist by now.
    loadFromDraft();
}

void DocumentColumn::followImagePolicy()
{
    // The function asks PageImageHosts again for each address, but the product id is fixed when it
    // is installed. It must therefore be installed anew when the product changes. Once the state
    // is gone it refuses every image.
    m_editor->textView()->styling().setImagePolicy(
        [state = QPointer<AppState>(&m_state), productID = m_page.productID](const QUrl &url) {
            return state && PageImageHosts::mayLoad(*state, productID, url);
        });
}

void DocumentColumn::setPage(const LocalPage &page)
{
    // The three flags compare with the old page, so they must be worked out before m_page is
    // overwritten. On the first call all are true. Later, a new area rebuilds only the pills,
    // while a new status rebuilds pills and chips.
    const bool suggestionsChange = !m_hasPage || page.kind != m_page.kind || page.status != m_page.status;
    const bool productChanges = !m_hasPage || page.productID != m_page.productID;
    const bool pillsChange = suggestionsChange || page.area != m_page.area || page.writtenBy != m_page.writtenBy;
    m_page = page;
    m_hasPage = true;
    // Reads the product id from m_page, so it has to follow the assignment.
    if (productChanges)
        followImagePolicy();
    if (pillsChange)
        rebuildPills();
    if (suggestionsChange)
        rebuildSuggestions();
    updateSuggestions();
}

QList<StyledButton *> DocumentColumn::pills() const
{
    return m_pills;
}

void DocumentColumn::fillKindMenu(QMenu &menu)
{
    // The id is copied when the menu is built: if another page is set while the menu is open, the
    // choice still goes to the page it was opened for. The other menus do the same.
    const QUuid id = m_page.id;
    for (const PageKind kind : PageKind::allCases()) {
        connect(menu.addAction(KindIcon::icon(kind, 13), kind.label()), &QAction::triggered, this,
                [this, kind, id] { m_state.setKind(kind, id); });
    }
}

void DocumentColumn::fillStatusMenu(QMenu &menu)
{
    const QUuid id = m_page.id;
    // The choices come from the page's kind, so a different kind can offer different statuses.
    for (const PageStatus status : m_page.kind.statuses()) {
        connect(menu.addAction(StatusIcon::icon(status, 13), status.label()), &QAction::triggered, this,
                [this, status, id] { m_state.setStatus(status, id); });
    }
}

void DocumentColumn::fillAreaMenu(QMenu &menu)
{
    const QUuid id = m_page.id;
    const QStringList areas = m_state.areas();
    for (const QString &area : areas)
        connect(menu.addAction(area), &QAction::triggered, this, [this, area, id] { m_state.setArea(area, id); });
    // With no areas yet, "Nueva área…" comes first and needs no line above it.
    if (!areas.isEmpty())
        menu.addSeparator();
    connect(menu.addAction(u"Nueva área…"_s), &QAction::triggered, this, &DocumentColumn::askForNewArea);
    // Removing is offered only when there is an area to remove; it sets the area to nothing, not
    // to an empty name.
    if (m_page.area) {
        connect(menu.addAction(u"Quitar el área"_s), &QAction::triggered, this,
                [this, id] { m_state.setArea(std::nullopt, id); });
    }
}

void DocumentColumn::fillReviewMenu(QMenu &menu)
{
    const QUuid id = m_page.id;
    // Clearing writtenBy is what counts as reviewed: the next setPage sees the difference and
    // builds the pills without the badge.
    connect(menu.addAction(u"Marcar como revisada"_s), &QAction::triggered, this,
            [this, id] { m_state.editMetadata(id, [](LocalPage &page) { page.writtenBy.reset(); }); });
}

void DocumentColumn::askForNewArea()
{
    if (m_newArea)
        return;
    m_newArea = new NewAreaDialog(this);
    // Both accepting and cancelling end in finished. The deletion is deferred, so the accepted
    // handler below can still read the name.
    connect(m_newArea, &QDialog::finished, m_newArea, &QObject::deleteLater);
    const QUuid id = m_page.id;
    connect(m_newArea, &QDialog::accepted, this, [this, id] {
        if (m_newArea)
            m_state.setArea(m_newArea->name(), id);
    });
    // open() returns at once and the answer arrives through the signals, so the page can change
    // meanwhile; hence the copied id above.
    m_newArea->open();
}

bool DocumentColumn::eventFilter(QObject *watched, QEvent *event)
{
    // Under the header, wherever it is.
    if (m_editor && watched == m_editor->textView()->header()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeSuggestions();
    // Return and Enter move on to the text, and true keeps the key from the field. The header's
    // events above are only observed and pass on as usual.
    if (watched == m_title && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_controller.focus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can change how much room the chips have.
    placeSuggestions();
}

StyledButton *DocumentColumn::makePill(QWidget *content, const QString &help, void (DocumentColumn::*fill)(QMenu &))
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), this);
    auto *layout = Box::row(button);
    content->setParent(button);
    layout->addWidget(content);
    button->setToolTip(help);
    button->setAccessibleName(help);
    // The menu is built on each click, so it reflects the page at that moment. It lives on the
    // stack, which works because exec() returns only after it closes.
    connect(button, &StyledButton::clicked, this, [this, button, fill] {
        QMenu menu(this);
        (this->*fill)(menu);
        // Opens 2 pixels under the pill: for a height of 26 the menu starts at 28, in the pill's
        // own coordinates.
        menu.exec(button->mapToGlobal(QPoint(0, button->height() + 2)));
    });
    return button;
}

void DocumentColumn::rebuildPills()
{
    for (StyledButton *pill : std::as_const(m_pills)) {
        m_pillRow->removeWidget(pill);
        // Deferred, because a choice in a pill's menu may lead here while that pill is still
        // inside its clicked handler.
        pill->deleteLater();
    }
    m_pills.clear();
    // What remains is the stretch from the previous build. takeAt gives up ownership, so the item
    // is deleted here; otherwise stretches would pile up.
    while (m_pillRow->count() > 0)
        delete m_pillRow->takeAt(0);

    const double size = 12;
    auto *kindLabel = makeLabel(m_page.kind.label(), {size, m_page.kind.color(), QFont::Medium}, nullptr);
    m_pills.append(makePill(pillContent({new KindIcon(m_page.kind, 13), kindLabel}, nullptr), u"Cambiar el tipo"_s,
                            &DocumentColumn::fillKindMenu));
    auto *statusLabel = makeLabel(m_page.status.label(), {size, Theme::text, QFont::Medium}, nullptr);
    m_pills.append(makePill(pillContent({new StatusIcon(m_page.status, 13), statusLabel}, nullptr),
                            u"Cambiar el estado"_s, &DocumentColumn::fillStatusMenu));
    auto *areaIcon = new SymbolView(u"square.grid.2x2"_s, 11, Theme::textMuted);
    // Without an area the pill stays, with a faint "Área", so that one can be chosen.
    auto *areaLabel = m_page.area ? makeLabel(*m_page.area, {size, Theme::text, QFont::Medium}, nullptr)
                                  : makeLabel(u"Área"_s, {size, Theme::textFaint, QFont::Medium}, nullptr);
    m_pills.append(makePill(pillContent({areaIcon, areaLabel}, nullptr), u"La parte del producto de la que trata"_s,
                            &DocumentColumn::fillAreaMenu));
    // The fourth pill exists only while the page carries a writer's name.
    if (m_page.writtenBy) {
        auto *badge = new AIWrittenBadge(*m_page.writtenBy, true);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pills.append(makePill(badge, reviewHelp(*m_page.writtenBy), &DocumentColumn::fillReviewMenu));
    }
    for (StyledButton *pill : std::as_const(m_pills))
        m_pillRow->addWidget(pill, 0, Qt::AlignVCenter);
    m_pillRow->addStretch(1);
}

void DocumentColumn::rebuildSuggestions()
{
    // Empties the row, including the stretch, which has no widget. Deleting a layout item does not
    // delete its widget, so the two are released separately.
    while (m_chips->count() > 0) {
        QLayoutItem *item = m_chips->takeAt(0);
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const PageModule &module : PageModule::suggested(m_page.kind, m_page.status)) {
        auto *chip = new StyledButton(LinkButtonStyle(), QString(), m_suggestions);
        auto *frame = new OutlinedFrame(6, Theme::raised, Theme::borderStrong, chip);
        frame->setFixedHeight(28);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = Box::row(frame, 6, {10, 0, 10, 0});
        row->addWidget(new SymbolView(module.symbol, 11, Theme::textBody, frame));
        auto *title = EditorWidgets::elidedLabel(Theme::textBody, 12, frame, QFont::Medium);
        title->setFullText(module.title);
        row->addWidget(title, 1);
        auto *layout = Box::row(chip);
        layout->addWidget(frame);
        chip->setToolTip(module.detail);
        // The whole title shows in the tool tip while it is cut.
        connect(title, &ElidedLabel::elidedChanged, chip, [chip, module](bool cut) {
            // For example, a cut title "Pagos" with the detail "Lista" gives "Pagos. Lista";
            // uncut, only "Lista" remains.
            chip->setToolTip(cut ? module.title + u". "_s + module.detail : module.detail);
        });
        chip->setAccessibleName(module.title);
        // The module is copied into the handler, since the loop's reference need not stay valid
        // until a click.
        connect(chip, &StyledButton::clicked, this, [this, module] { m_controller.insert(module, false); });
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
    // The new chips change the size hint, so the box is measured again after they are in the row.
    placeSuggestions();
}

void DocumentColumn::updateSuggestions()
{
    // Before the first page there are no chips to offer, even though the text is blank.
    const bool show = m_hasPage && showsSuggestions(m_editor->text());
    m_suggestions->setVisible(show);
    if (show) {
        placeSuggestions();
        // The box shares the viewport with other widgets, such as the header, and has to lie on
        // top to receive clicks.
        m_suggestions->raise();
    }
}

void DocumentColumn::placeSuggestions()
{
    // Applies pending layout changes first, so that the size hint counts chips just added or
    // removed.
    m_suggestions->layout()->activate();
    const QSize size = m_suggestions->sizeHint();
    const QWidget *header = m_editor->textView()->header();
    const int width = m_editor->textView()->viewport()->width();
    // bottom() is the header's last row, so + 1 is the first free one and + 8 the gap: a header at
    // 0 with height 100 ends at 99 and the box starts at 108. The width is capped at the
    // viewport's: a hint of 700 in 600 becomes 600, and the chip titles are shortened.
    m_suggestions->setGeometry(0, header->geometry().bottom() + 1 + 8, qMin(size.width(), width), size.height());
}

void DocumentColumn::loadFromDraft()
{
    m_loading = true;
    // An equal title is left alone, since setting it again would lose the caret and the undo
    // history.
    if (m_title->toPlainText() != m_draft.title())
        m_title->setPlainText(m_draft.title());
    m_loading = false;
    // Straight to the text view: a reload is not an edit, and its undo
    // history belongs to the text being replaced.
    m_editor->textView()->setText(m_draft.content());
    // Called directly, so the chips follow the loaded text without relying on the edit handler,
    // which would also mark the draft as changed.
    updateSuggestions();
}

void DocumentColumn::addShortcuts()
{
    const auto add = [this](QKeySequence keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, this);
        // The keys work while the focus is in this column or anything inside it, the title
        // included; the formatting actions still go to the text's controller.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_B), [this] { m_controller.wrap(u"**"_s); });
    add(QKeySequence(Qt::CTRL | Qt::Key_I), [this] { m_controller.wrap(u"_"_s); });
    add(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { m_controller.wrap(u"`"_s); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), [this] { m_controller.insertLink(); });
    // This one only asks: the receiver of the signal decides what to show.
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), [this] { Q_EMIT pageLinksRequested(); });
}

} // namespace tavorn
