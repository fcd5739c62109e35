/*
 * Shows one page for editing: header, spec tabs, build banner, document with details panel, or a
 * message when the page is missing. The draft is loaded first and the widgets are built around it,
 * then store signals drive refresh(), which compares a Layout with the last one and touches the
 * widgets only when something visible changed. Remote changes reload the draft, and the draft
 * registers a flusher with the state so that it can be saved from outside. Actions that may delete
 * this screen are put off to the next turn of the event loop.
 */
#include "editor/PageEditorView.h"

#include "app/AppState.h"
#include "app/PageLinkTarget.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "editor/DocumentColumn.h"
#include "editor/EditorHeader.h"
#include "editor/EditorImages.h"
#include "editor/EditorWidgets.h"
#include "editor/LinkLabel.h"
#include "editor/MarkdownEditorController.h"
#include "editor/MarkdownTextView.h"
#include "editor/PageDraft.h"
#include "editor/SaveTemplateSheet.h"
#include "editor/text/MarkdownTextEdit.h"
#include "model/PageLink.h"
#include "model/PageModule.h"
#include "pages/DetailsPanel.h"
#include "pages/PageSearch.h"
#include "sketches/SpecFigmaTab.h"
#include "sketches/SpecSketchesTab.h"
#include "sketches/SpecTabBar.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"
#include "workshop/BuildBanner.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// What the state runs to save an open editor's draft; it names its draft,
// so an editor closing tells its own registration from a newer one's.
struct DraftFlusher
{
    // Held weakly because the state may keep this functor longer than the draft lives; a call then
    // saves nothing.
    QPointer<PageDraft> draft;

    QCoro::Task<void> operator()() const
    {
        if (draft)
            draft->flush();
        // There is nothing to wait for, but co_return makes the body a coroutine, as the Task
        // return type requires.
        co_return;
    }
};

// A bar or panel with a hairline on one edge.
class LinedPanel final : public QWidget
{
public:
    LinedPanel(Qt::Edge edge, QWidget *parent) : QWidget(parent), m_edge(edge) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor line = Theme::color(Theme::border);
        switch (m_edge) {
        case Qt::LeftEdge:
            painter.fillRect(QRect(0, 0, 1, height()), line);
            break;
        case Qt::BottomEdge:
            painter.fillRect(QRect(0, height() - 1, width(), 1), line);
            break;
        // Only the left and bottom edges are drawn; a panel made with another edge has no line.
        default:
            break;
        }
    }

private:
    Qt::Edge m_edge;
};

} // namespace

const QString PageEditorView::missingPageText = u"Esta página ya no existe"_s;

// A page with the slug "pagos" gives "pagos.md". An unknown page or an empty slug gives
// "pagina.md".
QString PageEditorView::exportFileName(const QList<PageSummary> &pages, const QUuid &pageID)
{
    for (const PageSummary &page : pages) {
        if (page.id == pageID && !page.slug.isEmpty())
            return page.slug + u".md"_s;
    }
    return u"pagina.md"_s;
}

// An empty title with the text "Hola" gives the line "# Sin título", a blank line, then "Hola" and
// a line break.
QString PageEditorView::exportText(const QString &title, const QString &content)
{
    return u"# "_s + (title.isEmpty() ? u"Sin título"_s : title) + u"\n\n"_s + content + u"\n"_s;
}

// Returns the error text, or nothing on success. QSaveFile writes beside the target and replaces
// it only in commit(), so a failed write leaves an existing file as it was.
std::optional<QString> PageEditorView::writeExport(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return file.errorString();
    return std::nullopt;
}

bool PageEditorView::showsSpecTabs(const LocalPage &page)
{
    return page.kind == PageKind::spec;
}

bool PageEditorView::showsBuildBanner(const LocalPage &page)
{
    return page.kind == PageKind::spec && (page.status == PageStatus::design || page.status == PageStatus::build);
}

PageEditorView::PageEditorView(AppState &state, const QUuid &pageID, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_pageID(pageID),
      m_controller(new MarkdownEditorController(this)),
      m_draft(new PageDraft(pageID, state, this)),
      m_images(new EditorImages(state, pageID, *m_controller, this)),
      m_saveFileChooser([this](const QString &proposed) {
          return QFileDialog::getSaveFileName(this, u"Exportar a .md"_s, QDir::home().filePath(proposed),
                                              u"Markdown (*.md)"_s);
      })
{
    // The request to open a spec on its sketches is used up here: it is read first and then
    // cleared, whichever page it named, so the next editor starts on the document.
    m_tab = m_state.openSpecSketches() == pageID ? Tab::sketches : Tab::document;
    m_state.setOpenSpecSketches(std::nullopt);
    // Loaded before buildPage(), so the widgets are built over a filled draft. If it fails,
    // loaded() stays false and refresh() shows the missing-page text.
    m_draft->load();
    m_state.registerFlusher(pageID, DraftFlusher{m_draft});
    // The counter as it stands at this load; remoteChangesArrived() acts only once it differs.
    m_remoteChange = m_state.remoteChanges().value(pageID);

    QPointer<AppState> weakState(&m_state);
    // Looked up on each call, so the list follows the page's present kind and status, and is empty
    // once the state or the page is gone.
    m_controller->modules = [weakState, pageID] {
        const auto page = weakState ? weakState->localPage(pageID) : std::nullopt;
        return page ? PageModule::modules(page->kind, page->status) : QList<PageModule>();
    };
    connect(m_controller, &MarkdownEditorController::imageRequested, m_images, &EditorImages::chooseImage);
    connect(m_controller, &MarkdownEditorController::pageLinkRequested, this, &PageEditorView::showPageLinks);

    // A page with no server edit time and still at revision 1 gets the focus in its title when
    // first shown.
    if (const auto page = m_state.localPage(pageID))
        m_focusTitle = !page->serverEditedAt && page->revision == 1;

    auto *layout = Box::column(this);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    auto *missing = makeLabel(missingPageText, {13, Theme::textMuted}, m_stack);
    missing->setAlignment(Qt::AlignCenter);
    // The message must be added before the page: refresh() and showsPage() count on index 0 for
    // the message and 1 for the page.
    m_stack->addWidget(missing);
    m_stack->addWidget(buildPage());

    // Connected only after the widgets exist, because refresh() works on nearly all of them. The
    // direct call below fills them the first time.
    connect(&m_state, &AppState::storePagesChanged, this, &PageEditorView::refresh);
    connect(&m_state, &AppState::storeProductsChanged, this, &PageEditorView::refresh);
    connect(&m_state.sheets(), &SheetRequests::showingDetailsChanged, this, &PageEditorView::refresh);
    connect(&m_state, &AppState::remoteChangesChanged, this, &PageEditorView::remoteChangesArrived);
    refresh();
}

PageEditorView::~PageEditorView()
{
    // The save below changes the store: this screen no longer follows it.
    disconnect(&m_state, nullptr, this, nullptr);
    // A replaced editor goes later: one opened since on the same page may
    // have registered in its place.
    const auto registered = m_state.flushers().constFind(m_pageID);
    if (registered != m_state.flushers().constEnd()) {
        // target() gives null when a callable of another type is registered, and that one stays in
        // place as well.
        const auto *flusher = registered->target<DraftFlusher>();
        if (flusher && flusher->draft == m_draft)
            m_state.unregisterFlusher(m_pageID);
    }
    // The draft and the text view are destroyed after this body, with the other children, so the
    // newest text can still be read and saved here.
    m_draft->flush();
}

QWidget *PageEditorView::buildPage()
{
    auto *page = new QWidget(m_stack);
    auto *column = Box::column(page, 0);

    m_header = new EditorHeader(m_state, *m_draft, *m_images, page);
    connect(m_header, &EditorHeader::sectionChosen, this, [this](const AppScreen &screen) {
        // Leaving the page deletes this screen: not from inside its own click.
        QTimer::singleShot(0, &m_state, [state = &m_state, screen] { state->show(screen); });
    });
    connect(m_header, &EditorHeader::saveAsTemplateRequested, this, &PageEditorView::saveAsTemplate);
    connect(m_header, &EditorHeader::exportRequested, this, &PageEditorView::exportPage);
    column->addWidget(m_header);

    // Without a stored page the widgets are still built, from an empty code and an empty summary;
    // refresh() then keeps them behind the message.
    const auto shown = m_state.localPage(m_pageID);
    m_tabBar = new SpecTabBar(m_state, m_tab, shown ? shown->summary().code().value_or(QString()) : QString(), page);
    connect(m_tabBar, &SpecTabBar::tabChosen, this, &PageEditorView::setTab);
    column->addWidget(m_tabBar);

    // Over every face of the spec: a build runs whichever face is shown.
    m_banner = new BuildBanner(m_state, shown ? shown->summary() : PageSummary(), page);
    column->addWidget(m_banner);

    m_body = new QStackedWidget(page);
    auto *document = new QWidget(m_body);
    auto *documentColumn = Box::column(document, 0);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    m_column = new DocumentColumn(m_state, *m_draft, *m_controller, document);
    connect(m_column, &DocumentColumn::imagesPasted, m_images, &EditorImages::upload);
    connect(m_column, &DocumentColumn::pageLinkActivated, this, &PageEditorView::open);
    connect(m_column, &DocumentColumn::pageLinksRequested, this, &PageEditorView::showPageLinks);
    row->addWidget(m_column, 1);
    auto *details = new LinedPanel(Qt::LeftEdge, document);
    m_details = details;
    details->setFixedWidth(DetailsPanel::width);
    // Right of the hairline.
    auto *detailsColumn = Box::column(details, Box::styleSpacing, {1, 0, 0, 0});
    m_detailsPanel = new DetailsPanel(m_state, m_controller, details);
    detailsColumn->addWidget(m_detailsPanel);
    // The modules the panel lists follow the page's headings: a new text,
    // or an edit of a line that may hold one.
    const auto followHeadings = [this] {
        if (m_state.sheets().showingDetails())
            m_detailsPanel->setContent(m_draft->content());
    };
    // The panel is the context of both connections, so the lambda is not called once the panel is
    // gone.
    connect(m_draft, &PageDraft::contentChanged, m_detailsPanel, followHeadings);
    connect(m_column->editor()->textView(), &MarkdownTextEdit::headingLinesEdited, m_detailsPanel, followHeadings);
    row->addWidget(details);
    documentColumn->addLayout(row, 1);

    m_body->addWidget(document);
    column->addWidget(m_body, 1);
    return page;
}

bool PageEditorView::showsPage() const
{
    return m_stack->currentIndex() == 1;
}

void PageEditorView::setTab(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    // The tab is part of Layout, so refresh() finds a difference and swaps the face.
    refresh();
}

bool PageEditorView::showsTabBar() const
{
    // isVisibleTo() tells whether the bar would show along with this screen, so the answer also
    // holds before the window is open.
    return showsPage() && m_tabBar->isVisibleTo(this);
}

bool PageEditorView::showsBanner() const
{
    return showsPage() && m_banner->isVisibleTo(this);
}

bool PageEditorView::showsDetails() const
{
    // The details panel lies inside the document face, so another face in front means it is not
    // shown.
    return showsPage() && !m_face && m_details->isVisibleTo(this);
}

QWidget *PageEditorView::tabView() const
{
    return m_face;
}

// The document stays at index 0 of m_body for good. Beside it there is at most one other face,
// built when its tab is chosen and deleted when it is left, and m_faceTab records which tab that
// face belongs to.
void PageEditorView::showTab(Tab tab, const LocalPage &page)
{
    if (tab == Tab::document) {
        m_faceTab.reset();
        delete m_face;
        m_face = nullptr;
        m_body->setCurrentIndex(0);
        return;
    }
    if (m_faceTab == tab) {
        // The face follows the spec: a number given meanwhile names its
        // files and its citations.
        if (auto *figma = qobject_cast<SpecFigmaTab *>(m_face))
            figma->setCode(page.summary().code().value_or(QString()));
        else if (auto *sketches = qobject_cast<SpecSketchesTab *>(m_face))
            sketches->setPage(page.summary());
        return;
    }
    // Going from Figma to sketches removes the old face here, and deleting it also takes it out of
    // m_body. Coming from the document, m_face is null and this does nothing.
    delete m_face;
    m_faceTab = tab;
    if (tab == Tab::figma)
        m_face = new SpecFigmaTab(m_state, page.summary().code().value_or(QString()), m_body);
    else
        m_face = new SpecSketchesTab(m_state, page.summary(), m_body);
    m_body->addWidget(m_face);
    m_body->setCurrentWidget(m_face);
}

// The summary with its edit time blanked. Two saves a minute apart then compare equal, and
// refresh() leaves the header, tabs and banner alone.
PageSummary PageEditorView::layoutOf(const LocalPage &page)
{
    PageSummary shown = page.summary();
    shown.editedAt = QDateTime();
    return shown;
}

void PageEditorView::refresh()
{
    const auto page = m_state.localPage(m_pageID);
    if (!m_draft->loaded() || !page) {
        m_stack->setCurrentIndex(0);
        // Forgetting the layout makes a page that comes back count as changed, so it is laid out
        // in full.
        m_layout.reset();
        return;
    }
    m_stack->setCurrentIndex(1);
    const bool showingDetails = m_state.sheets().showingDetails();
    // Most store changes are saves of this page's text: they move its edit
    // time and sync mark, which only the details panel shows.
    const Layout layout{layoutOf(*page), m_tab, showingDetails};
    // An empty m_layout differs from every layout, so the first refresh always enters here.
    if (layout != m_layout) {
        m_layout = layout;
        m_header->setPage(*page);
        m_column->setPage(*page);
        const bool spec = showsSpecTabs(*page);
        m_tabBar->setVisible(spec);
        // A page that is not a spec shows the document whatever m_tab holds, and m_tab itself is
        // kept.
        const Tab tab = spec ? m_tab : Tab::document;
        m_tabBar->setTab(m_tab);
        m_tabBar->setCode(page->summary().code().value_or(QString()));
        showTab(tab, *page);
        m_banner->setVisible(showsBuildBanner(*page));
        m_banner->setPage(page->summary());
        m_details->setVisible(showingDetails);
    }
    // A hidden panel follows nothing; showing it again passes the page anew.
    if (showingDetails)
        m_detailsPanel->setPage(*page, m_draft->content());
}

void PageEditorView::remoteChangesArrived()
{
    // The counter tells whether this page is meant: 2 kept and 2 now is a change elsewhere, 2 kept
    // and 3 now leads to a reload. The draft still declines it while an edit is pending.
    const int counter = m_state.remoteChanges().value(m_pageID);
    if (counter == m_remoteChange)
        return;
    m_remoteChange = counter;
    m_draft->reloadFromStore();
}

void PageEditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the screen reappears. Only the first may move the focus, so
    // coming back leaves it where it was.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_focusTitle && showsPage())
        m_column->titleField()->setFocus(Qt::OtherFocusReason);
}

void PageEditorView::exportPage()
{
    const QString path = m_saveFileChooser ? m_saveFileChooser(exportFileName(m_state.pages(), m_pageID)) : QString();
    // Empty when the person cancelled the file dialog, or when no chooser is set.
    if (path.isEmpty())
        return;
    // Title and text come from the draft, so the file includes edits that are not saved yet.
    if (const auto failure = writeExport(path, exportText(m_draft->title(), m_draft->content())))
        m_state.sheets().setErrorMessage(u"No se pudo exportar: "_s + *failure);
}

void PageEditorView::saveAsTemplate()
{
    const auto page = m_state.localPage(m_pageID);
    if (!page || m_templateSheet)
        return;
    // The sheet gets the stored page but the draft's title, which may be newer than the stored
    // one.
    m_templateSheet = new SaveTemplateSheet(m_state, *page, m_draft->title(), this);
    connect(m_templateSheet, &QDialog::finished, m_templateSheet, &QObject::deleteLater);
    m_templateSheet->open();
}

void PageEditorView::showPageLinks()
{
    if (m_pageLinks)
        return;
    QList<PageSummary> pages = m_state.allPages();
    // The open page is left out, so it cannot be linked to itself.
    pages.removeIf([this](const PageSummary &page) { return page.id == m_pageID; });
    const auto close = [this] {
        if (m_pageLinks)
            dismissSheet(m_pageLinks);
    };
    const auto select = [this, close](const PageSummary &page) {
        // Copied before close(), because page is only a reference and may not outlive the search
        // it came from.
        const QString title = page.title;
        const QUuid id = page.id;
        close();
        // The title becomes the label between brackets, so it is cleaned of characters that would
        // break the link.
        m_controller->insertLink(LinkLabel::clean(title), PageLink::url(id));
    };
    m_pageLinks = new PageSearch(u"Enlazar una página"_s, pages, select, close);
    // Owned by this screen: its actions need the screen.
    QDialog *sheet = makeSheet(this, m_pageLinks);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
}

void PageEditorView::open(const QString &link)
{
    // Opening a page deletes this screen: not from inside the click that
    // asked for it.
    if (const auto pageID = pageLinkTarget(m_state, link)) {
        // The page's ID is captured by value and the state is the timer's context, so nothing here
        // depends on this screen or on link. A link without a target never gets this far.
        QTimer::singleShot(0, &m_state, [state = &m_state, id = *pageID] { startStateTask(*state, state->open(id)); });
    }
}

} // namespace tavorn
