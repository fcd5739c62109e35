/*
 * Shows the home of the selected product and keeps it current. ProductHome picks the widget: a
 * blank one without a product, EmptyProductHome without pages, HomeWithPages otherwise.
 * HomeWithPages builds its frame once and then refills three layouts, m_hero, m_since and m_cards,
 * from the model held in m_shown. State signals lead to refresh(), which replaces the whole model,
 * while the clock leads to refreshTimes(), which touches only what tells the time. Refilling
 * deletes the old widgets at once, so clicks that may cause it are queued instead of handled
 * inside the click.
 */
#include "home/ProductHome.h"

#include "ai/AIState.h"
#include "ai/RepoFolderPanel.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "design/DesignState.h"
#include "github/GitHubFeature.h"
#include "home/EmptyProductHome.h"
#include "home/HomeParts.h"
#include "home/OpenQuestion.h"
#include "home/SinceLastVisit.h"
#include "home/VisitsState.h"
#include "pages/AreaChip.h"
#include "pages/PageContextMenu.h"
#include "pages/PageTemplates.h"
#include "platform/DetachedTask.h"
#include "platform/PostedCall.h"
#include "platform/RepeatingRefresh.h"
#include "pm/PMInsightsCard.h"
#include "pm/PMState.h"
#include "services/connections/ConnectionsState.h"
#include "services/production/ProductionState.h"
#include "start/NewProductPath.h"
#include "start/ProjectState.h"
#include "start/StartGuide.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/ScreenBar.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The texts of a home that say how long ago something happened.
QStringList timeTexts(const ProductHomeModel &model)
{
    // The order is the same on each call, so comparing two of these lists shows a changed wording
    // as well as a row added or gone. Area names are in it too, since they share trailingText.
    QStringList texts{model.summary};
    for (const HomeCardModel &card : model.cards) {
        for (const QList<HomeRowModel> *rows : {&card.rows, &card.published}) {
            for (const HomeRowModel &row : *rows)
                texts.append(row.trailingText);
        }
    }
    return texts;
}

// Deletes the widgets immediately, not with deleteLater, so it must not run inside a signal from
// one of them. It does not look into nested layouts: the fills add plain widgets only, and
// deleting those takes their children along.
void clear(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Runs on the next turn: the action may replace the home whose button was
// clicked.
template <typename Action> void later(QWidget *button, AppState &state, Action action)
{
    // The connection's context is the state, not the button, so a queued action still runs when
    // the button is deleted before its turn comes. `button` has to be a StyledButton, as the cast
    // gives null for other widgets.
    QObject::connect(qobject_cast<StyledButton *>(button), &StyledButton::clicked, &state, action,
                     Qt::QueuedConnection);
}

QWidget *questionRow(AppState &state, const OpenQuestion &question, QWidget *parent)
{
    auto *button = new HomeButton(false, parent);
    button->setObjectName(u"homeQuestion"_s);
    button->setToolTip(u"Pregunta abierta en %1: clic para abrirla"_s.arg(question.page.title));
    auto *row = Box::row(button, 8, {0, 6, 0, 6});
    auto *mark = new SymbolView(u"questionmark.circle"_s, 11, Theme::accent, button);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *text = new WrappedText(button);
    text->setText(question.text);
    text->setColor(Theme::text);
    text->setMaximumLines(2);
    followTheme(text, [text] { text->setTextFont(Theme::font(13)); });
    row->addWidget(text, 1);
    row->addSpacing(8);
    const QString code = question.page.code().value_or(QString());
    auto *where = new QLabel(code.isEmpty() ? question.page.title : code, button);
    where->setTextFormat(Qt::PlainText);
    followTheme(where, [where] {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(Theme::s(11));
        where->setFont(mono);
        setLabelColor(where, Theme::textFaint);
    });
    row->addWidget(where, 0, Qt::AlignTop);
    for (QWidget *child : button->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The id is copied because `question` belongs to m_shown, which a refresh may replace before
    // the click.
    QObject::connect(
        button, &HomeButton::clicked, &state, [&state, id = question.page.id] { state.setSelectedPageID(id); },
        Qt::QueuedConnection);
    return button;
}

} // namespace

// The order counts: topBar() creates m_document, which the pmJobChanged handler uses, and the
// three layouts must exist before refresh() fills them. beginVisit() goes ahead of refresh(), so
// the first model is read with the visit already begun.
HomeWithPages::HomeWithPages(AppState &state, const Product &product, QWidget *parent)
    : QWidget(parent),
      m_state(state),
      m_product(product),
      m_redraw(std::make_unique<PostedCall>(this, [this] { refresh(); })),
      m_chooseFolder(RepoFolderPanel::choose)
{
    setObjectName(u"productHome"_s);
    auto *column = Box::column(this, 0);
    column->addWidget(topBar());

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    auto *centre = Box::row(content, Box::styleSpacing, {40, 32, 40, 40});
    auto *blocks = new QWidget(content);
    // The 80 are the side margins of 40 each, for 1040 in all. The blocks have the only stretch
    // factor, so they grow first and the outer stretches share what is left: in 1400 the margins
    // leave 1320, the blocks take 960 and each side gets 180.
    blocks->setMaximumWidth(1040 - 80);
    auto *stack = Box::column(blocks, 0);
    m_hero = Box::column(nullptr, 6, {0, 0, 0, 28});
    stack->addLayout(m_hero);
    m_since = Box::column(nullptr);
    stack->addLayout(m_since);
    stack->addWidget(homeSection(std::nullopt, new PMInsightsCard(state, blocks), blocks));
    auto *start = new QWidget(blocks);
    auto *startLayout = Box::column(start, Box::styleSpacing, {0, 0, 0, 28});
    // Chosen once, here: refresh() does not revisit it, so the guide stays the same for as long as
    // this home lives.
    if (state.project().startsAsNewProduct(product))
        startLayout->addWidget(new NewProductPath(state, product.id, start));
    else
        startLayout->addWidget(new StartGuide(state, product.id, start));
    stack->addWidget(start);
    auto *grid = new QWidget(blocks);
    m_cards = Box::column(grid);
    stack->addWidget(homeSection(u"El producto"_s, grid, blocks));
    stack->addStretch(1);
    centre->addStretch(0);
    centre->addWidget(blocks, 1);
    centre->addStretch(0);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on
    column->addWidget(scroll, 1);

    // refresh() deletes the widgets it replaces, so the signals ask m_redraw for it instead of
    // calling it from within the emitting code.
    const auto redraw = [this] { m_redraw->post(); };
    // The rows' "hace 2 minutos" moves on; nothing is redrawn while the
    // words stay the same (a row's open menu stays).
    refreshEvery(this, state.clock(), std::chrono::seconds(30), [this] { refreshTimes(); });
    connect(&state, &AppState::storePagesChanged, this, redraw);
    connect(&state, &AppState::storeProductsChanged, this, redraw);
    connect(&state.production(), &ProductionState::productionChanged, this, redraw);
    connect(&state.design(), &DesignState::designChanged, this, redraw);
    connect(&state.visits(), &VisitsState::visitMarksChanged, this, redraw);
    connect(&state.connections(), &ConnectionsState::figmaLoginChanged, this, redraw);
    connect(&state.ai(), &AIState::pmJobChanged, this, [this] {
        const auto &job = m_state.ai().pmJob();
        // Having no job counts as idle. topBar() applies the same test for the button's first
        // state, so the two must change together.
        m_document->setEnabled(!(job && job->running));
    });
    state.visits().beginVisit(product.id);
    refresh();
}

HomeWithPages::~HomeWithPages() = default;

QWidget *HomeWithPages::topBar()
{
    auto *actions = new QWidget;
    auto *row = Box::row(actions, 10);
    m_document = new StyledButton(QuietButtonStyle(false), u"Documentar el código"_s, actions);
    m_document->setObjectName(u"documentCode"_s);
    m_document->setSymbol(u"sparkles"_s);
    m_document->setToolTip(u"Tavorn lee el código con tu Claude Code y escribe o actualiza la documentación"_s);
    const auto &job = m_state.ai().pmJob();
    m_document->setEnabled(!(job && job->running));
    connect(m_document, &StyledButton::clicked, this, &HomeWithPages::document);
    row->addWidget(m_document);

    m_newPage = new StyledButton(AccentButtonStyle(), u"Nueva página"_s, actions);
    m_newPage->setObjectName(u"homeNewPage"_s);
    m_newPage->setToolTip(u"Crear una página: elige el tipo"_s);
    connect(m_newPage, &StyledButton::clicked, this, [this] {
        // popup() returns while the menu is still open, so the menu lives on the heap and deletes
        // itself on closing.
        QMenu *menu = buildNewPageMenu();
        menu->popup(m_newPage->mapToGlobal(QPoint(0, m_newPage->height() + 4)));
    });
    row->addWidget(m_newPage);

    auto *icon = new SymbolView(u"square.text.square"_s, 12, Theme::textMuted);
    return new ScreenBar(u"Resumen"_s, icon, actions, this);
}

// Built anew for each opening, so it lists the templates as they are then. Under each kind comes
// the blank page and then its templates: a kind labelled "Nota" would give "Nueva nota" and, with
// a template "Semanal", "Nota: Semanal". The actions hold copies and are queued on the state, so
// they do not depend on the menu, which is gone once closed.
QMenu *HomeWithPages::buildNewPageMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(u"homeNewPageMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AppState &state = m_state;
    for (const PageKind kind : PageKind::allCases()) {
        menu->addAction(
            u"Nueva "_s + kind.label().toLower(), &state, [&state, kind] { state.createPage(kind); },
            Qt::QueuedConnection);
        for (const PageTemplate &pageTemplate : state.pageTemplates().templates(kind, false))
            menu->addAction(
                kind.label() + u": "_s + pageTemplate.name, &state,
                [&state, pageTemplate] { state.createPage(pageTemplate); }, Qt::QueuedConnection);
    }
    return menu;
}

// m_shown is replaced before the fills because they read only from it and m_product. When the
// product has gone the old widgets stay as they are and m_product keeps its last value; swapping
// the home is up to ProductHome::rebuild().
void HomeWithPages::refresh()
{
    m_redraw->done();
    m_shown = ProductHomeModel::of(m_state);
    if (!m_shown.product)
        return;
    m_product = *m_shown.product;
    fillHero();
    fillSince();
    fillCards();
}

// Compares wordings, not times: "hace 2 minutos" turning into "hace 3 minutos" redraws the hero
// and the cards, while equal texts leave every widget alone. Other parts of m_shown, such as the
// overview page, wait for the next refresh().
void HomeWithPages::refreshTimes()
{
    const ProductHomeModel now = ProductHomeModel::of(m_state);
    if (!now.product || timeTexts(now) == timeTexts(m_shown))
        return;
    // Only what tells the time: the card "Desde la última vez" keeps its
    // widget, which may be folding up as it closes.
    m_shown.summary = now.summary;
    m_shown.cards = now.cards;
    fillHero();
    fillCards();
}

void HomeWithPages::fillHero()
{
    clear(m_hero);
    QLabel *name = themedLabel(m_product.name, 0, QFont::Normal, Theme::textStrong, this);
    name->setObjectName(u"productName"_s);
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    followTheme(name, [name] {
        QFont font = Theme::font(26, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
        name->setFont(font);
    });
    m_hero->addWidget(name);
    QLabel *summary = themedLabel(m_shown.summary, 0, QFont::Normal, Theme::textMuted, this);
    summary->setObjectName(u"homeSummary"_s);
    summary->setTextFormat(Qt::PlainText);
    m_hero->addWidget(summary);
    // An existing overview page wins over the offer to write one; with neither, no link is added.
    StyledButton *link = nullptr;
    if (m_shown.overviewPage) {
        link = homeLink(m_shown.overviewPage->title, 12, QFont::Medium, Theme::accent, this);
        link->setSymbol(u"book"_s);
        link->setToolTip(u"Qué es el producto y en qué se ha trabajado, escrito por Tavorn a partir de GitHub"_s);
        later(link, m_state, [&state = m_state, id = m_shown.overviewPage->id] { state.setSelectedPageID(id); });
    } else if (m_shown.canWriteOverview) {
        link = homeLink(m_writingOverview ? u"Leyendo GitHub…"_s : u"Escribir la visión general desde GitHub"_s, 12,
                        QFont::Medium, Theme::accent, this);
        link->setSymbol(u"sparkles"_s);
        link->setToolTip(u"Tavorn lee el repositorio (descripción, README, lenguajes y últimos PRs) y escribe una "
                         "guía que puedes corregir"_s);
        link->setEnabled(!m_writingOverview);
        // Queued because writeOverview() calls fillHero(), which deletes this very link; a direct
        // call would destroy the button during its own click.
        connect(link, &StyledButton::clicked, this, &HomeWithPages::writeOverview, Qt::QueuedConnection);
    }
    if (link) {
        link->setObjectName(u"overviewLink"_s);
        link->setContentsMargins(0, 2, 0, 0);
        m_hero->addWidget(link, 0, Qt::AlignLeft);
    }
}

void HomeWithPages::fillSince()
{
    clear(m_since);
    if (!m_shown.visitDate || m_shown.since.isEmpty())
        return;
    // The 28 below belong to the holder and not to m_since, so no gap remains when there is
    // nothing to show.
    auto *holder = new QWidget(this);
    auto *layout = Box::column(holder, Box::styleSpacing, {0, 0, 0, 28});
    layout->addWidget(new SinceLastVisit(m_state, m_product.id, *m_shown.visitDate, m_shown.since, holder));
    m_since->addWidget(holder);
}

void HomeWithPages::fillCards()
{
    clear(m_cards);
    // The grid sits in a widget of its own so that clear() removes all the cards by deleting that
    // one widget.
    auto *grid = new QWidget(this);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(16);
    // Fills two columns row by row: the card at index 3 goes to row 1, column 1. Aligned to the
    // top, a card keeps its own height beside a taller neighbour.
    for (int i = 0; i < m_shown.cards.size(); ++i)
        layout->addWidget(cardWidget(m_shown.cards.at(i), grid), i / 2, i % 2, Qt::AlignTop);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    m_cards->addWidget(grid);
}

QWidget *HomeWithPages::cardWidget(const HomeCardModel &card, QWidget *parent)
{
    auto *widget = new HomeCard(card.title, card.count, card.more, parent);
    AppState &state = m_state;
    if (widget->moreButton())
        later(widget->moreButton(), state, [&state, kind = card.kind] { ProductHomeModel::openMore(state, kind); });
    for (const HomeRowModel &row : card.rows) {
        // Comparing addresses finds the first row, so the caption appears once and not at all when
        // the list is empty.
        if (card.kind == HomeCardKind::versions && &row == &card.rows.first())
            widget->addContent(homeLabel(u"Próximas"_s, widget));
        widget->addRow(rowWidget(row, widget));
    }
    for (const HomeRowModel &row : card.published) {
        if (&row == &card.published.first())
            widget->addContent(homeLabel(u"Publicadas"_s, widget));
        widget->addRow(rowWidget(row, widget));
    }
    for (const OpenQuestion &question : card.questions)
        widget->addContent(questionRow(state, question, widget));
    if (card.emptyText)
        widget->addContent(homeEmpty(
            *card.emptyText, card.emptyButton,
            [&state, kind = card.kind] {
                // homeEmpty calls this inside the click. Posting to the state lets the click
                // finish first, and the call survives the card being replaced.
                QMetaObject::invokeMethod(
                    &state, [&state, kind] { ProductHomeModel::runEmptyAction(state, kind); }, Qt::QueuedConnection);
            },
            widget));
    return widget;
}

QWidget *HomeWithPages::rowWidget(const HomeRowModel &row, QWidget *parent)
{
    QWidget *trailing = nullptr;
    if (row.trailing == HomeRowModel::Trailing::area)
        trailing = new AreaChip(row.trailingText);
    else if (row.trailing == HomeRowModel::Trailing::text)
        trailing = homeTrailingText(row.trailingText);
    auto *widget = new HomeRow(row.page, row.showKind, trailing, parent);
    widget->setToolTip(u"Abrir · clic derecho para cambiar tipo, estado o área"_s);
    AppState &state = m_state;
    // Reads the page from the row's own copy, since `row` refers to an element of m_shown that a
    // refresh replaces.
    PageContextMenu::attach(widget, state, [widget] { return widget->page(); });
    connect(
        widget, &HomeRow::clicked, &state, [&state, id = row.page.id] { state.setSelectedPageID(id); },
        Qt::QueuedConnection);
    return widget;
}

void HomeWithPages::document()
{
    const std::optional<ClaudeCode::Status> &status = m_state.ai().claudeStatus();
    if (!status || !status->loggedIn) {
        m_state.sheets().setShowingAISettings(true);
        return;
    }
    // The product's code folder when one is linked and still there; the
    // chooser only for a product without one.
    std::optional<QString> folder = m_state.pm().repoFolder(m_product.id);
    // A linked folder that no longer exists also leads to the chooser, which is handed the old
    // path. An empty answer ends the method without starting anything.
    if (!folder || !QFileInfo(*folder).isDir())
        folder = m_chooseFolder(folder);
    if (!folder)
        return;
    startStateTask(m_state, m_state.pm().documentProduct(*folder));
}

void HomeWithPages::writeOverview()
{
    if (m_writingOverview)
        return;
    // Set before fillHero(), which reads it to draw the link disabled and with its waiting text.
    // It also turns away a second call while the first is still running.
    m_writingOverview = true;
    fillHero();
    startDetached(
        this,
        [this, productID = m_product.id]() -> QCoro::Task<void> {
            QPointer self(this);
            AppState &state = m_state;
            // The overview opens only while its product is still the one shown.
            const CancellationToken productScope = state.productScope();
            // This home may be deleted during the wait, so `self` is tested before a member is
            // touched again. The scope was taken before the wait, which lets it tell whether the
            // product was changed in the meantime.
            const std::optional<QUuid> page = co_await state.github().writeOverview(productID);
            if (!self)
                co_return;
            m_writingOverview = false;
            // Without a page to open, or with another product now selected, the redraw is what
            // brings the link back from its waiting state.
            if (page && !productScope.isCancelled())
                state.setSelectedPageID(*page);
            else
                m_redraw->post();
        },
        logFailure(u"no se pudo escribir la visión general"_s));
}

ProductHome::ProductHome(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Each of the three signals can change something rebuild() compares; when nothing it compares
    // has changed, the call returns early and costs little.
    connect(&state, &AppState::storePageListChanged, this, &ProductHome::rebuild);
    connect(&state, &AppState::selectedProductIDChanged, this, &ProductHome::rebuild);
    connect(&state, &AppState::storeProductsChanged, this, &ProductHome::rebuild);
    rebuild();
}

void ProductHome::rebuild()
{
    const bool hasPages = !m_state.pages().isEmpty();
    const auto product = m_state.selectedProduct();
    const QString name = product ? product->name : QString();
    // Keeps the current home while the product, its name and whether it has pages are unchanged.
    // Going from 3 pages to 4 returns here, leaving HomeWithPages to update itself with its scroll
    // position intact; going from 0 to 1 replaces the home. On the first call m_content is null,
    // so something is always built.
    if (m_content && hasPages == m_builtWithPages && m_state.selectedProductID() == m_builtForProduct
        && name == m_builtWithName)
        return;
    m_builtWithPages = hasPages;
    m_builtForProduct = m_state.selectedProductID();
    m_builtWithName = name;
    if (m_content) {
        // Later: a click on the old home (a kind card making the first
        // page) may be what changed the page list.
        m_layout->removeWidget(m_content);
        // Out of the layout it is still a child of this widget and would stay visible until the
        // deferred deletion.
        m_content->hide();
        m_content->deleteLater();
    }
    // The blank widget keeps m_content set, so repeated signals without a product stop at the
    // comparison above.
    if (!product)
        m_content = new QWidget(this);
    else if (hasPages)
        m_content = new HomeWithPages(m_state, *product, this);
    else
        m_content = new EmptyProductHome(m_state, *product, this);
    m_layout->addWidget(m_content);
}

} // namespace tavorn
