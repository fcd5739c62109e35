/*
 * Draws the sidebar, with two faces in a stacked layout: the full column with its scrolling lists,
 * and the icon rail. Changes in the store, selection, screen or theme call scheduleRefresh(),
 * which folds a burst of them into one refresh() on a later turn of the event loop. refresh()
 * computes new Rows from the state and m_expansion, and rebuilds the list only if they differ from
 * the last ones or the theme changed. Row clicks change the state or m_expansion, not the widgets.
 * The switcher, footer and service blocks are built once, in the constructor.
 */
#include "ui/window/Sidebar.h"

#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "app/UpdateButton.h"
#include "design/SidebarDesign.h"
#include "pages/PageContextMenu.h"
#include "pm/PMCommentDot.h"
#include "services/production/SidebarProduction.h"
#include "ui/product/ProductSwitcher.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/KindIcon.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/RowButtonStyle.h"
#include "ui/style/SectionPlusButton.h"
#include "ui/style/SidebarParts.h"
#include "ui/style/StatusDot.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/window/IconRail.h"
#include "ui/window/NameWithNote.h"
#include "ui/window/NewAreaButton.h"
#include "ui/window/NewPageMenu.h"
#include "ui/window/SidebarFooter.h"
#include "ui/window/SidebarPageList.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

using namespace SidebarModel;

namespace {

// A clear column of a fixed width holding a centred widget.
QWidget *column15(QWidget *inner, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setFixedWidth(15);
    auto *layout = Box::row(box);
    // Without an inner widget the column stays blank but keeps its width, so the text after it
    // lines up with rows that have a symbol.
    if (inner) {
        inner->setParent(box);
        layout->addWidget(inner, 0, Qt::AlignCenter);
    }
    return box;
}

// A row button with its content laid out left to right, 9 pt apart.
StyledButton *rowButton(bool selected, int spacing, int indent, QWidget *parent, QHBoxLayout **content)
{
    auto *button = new StyledButton(RowButtonStyle(selected), QString(), parent);
    // The spacing is the caller's: page rows pass 8, the other rows 9. The indent is added to the
    // left margin, so a page row with indent 20 starts its content at 8 + 20 = 28. The layout goes
    // back through `content` for the caller to fill.
    auto *layout = Box::row(button, spacing, {8 + indent, 0, 8, 0});
    *content = layout;
    return button;
}

ElidedLabel *rowText(const QString &text, std::optional<ColorPair> colour, QWidget *parent)
{
    auto *result = new ElidedLabel(text, parent);
    followTheme(result, [result, colour] {
        result->setFont(Theme::font(13));
        // Without a colour the label keeps the palette it has; only the font is set.
        if (colour)
            SidebarParts::setTextColour(result, *colour);
    });
    return result;
}

QLabel *countLabel(int count, QWidget *parent)
{
    return makeLabel(QString::number(count), LabelLook(12, Theme::textFaint).inButton(), parent);
}

// The page as stored when its menu opens: a row stays while only fields it
// does not show change.
std::function<PageSummary()> storedSummary(AppState &state, const QUuid &id)
{
    return [&state, id] {
        // A page no longer in the store gives a summary with nothing but its id set, so the caller
        // still gets a value that names the page.
        if (const auto page = state.localPage(id))
            return page->summary();
        PageSummary gone;
        gone.id = id;
        return gone;
    };
}

} // namespace

Sidebar::Sidebar(AppState &state, QWidget *parent) : QWidget(parent), m_state(state), m_faces(new QStackedLayout(this))
{
    m_full = new QWidget(this);
    // Everything is padded 8 pt left and right but the hairline under the
    // product row, which spans the whole width.
    auto *column = Box::column(m_full, 2, {0, 0, 0, 8});
    // The column itself has no side margins, so each padded block brings its own 8 points, and the
    // hairline, added directly, reaches both edges.
    auto padded = [column](QLayout *layout) {
        layout->setContentsMargins(8, 0, 8, 0);
        column->addLayout(layout);
    };

    auto *strip = Box::row(nullptr, Box::styleSpacing, {8, 0, 8, 0});
    strip->addSpacing(64);
    strip->addWidget(new UpdateButton(false, m_full));
    strip->addStretch(1);
    auto *stripBox = new QWidget(m_full);
    stripBox->setFixedHeight(30);
    stripBox->setLayout(strip);
    column->addWidget(stripBox);

    auto *productRow = new QHBoxLayout;
    productRow->setSpacing(4);
    m_switcher = new ProductSwitcher(state, false, m_full);
    productRow->addWidget(m_switcher, 1);
    auto *newPage = new NewPageMenu(state, std::nullopt, m_full);
    newPage->setFixedSize(30, 30);
    productRow->addWidget(newPage);
    padded(productRow);
    column->addSpacing(8);
    column->addWidget(SidebarParts::hairline(m_full));

    // The lists and the service blocks scroll together: the blocks sit at
    // the bottom while there is room, and a long list or many services
    // never squeeze one another out of reach.
    m_scroll = new QScrollArea(m_full);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *scrolled = new QWidget;
    scrolled->setAutoFillBackground(false);
    m_scrolled = Box::column(scrolled, 2);
    // The stretch goes in first and refresh() inserts the list at index 0, above it. The order is
    // then list, stretch, design, production, which is what pushes the service blocks to the
    // bottom.
    m_scrolled->addStretch(1);
    m_scrolled->addWidget(new SidebarDesign(state, false, scrolled));
    m_scrolled->addWidget(new SidebarProduction(state, false, scrolled));
    m_scroll->setWidget(scrolled);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(m_scroll, 1);
    padded(middle);
    // The last item is the layout that padded() has just added. Giving it the only stretch in the
    // column hands all spare height to the scroll area; adding anything between these two lines
    // would stretch the wrong item.
    column->setStretch(column->count() - 1, 1);
    m_footer = new SidebarFooter(state, m_full);
    auto *foot = new QVBoxLayout;
    foot->addWidget(m_footer);
    padded(foot);

    m_rail = new IconRail(state, this);
    // A stacked layout makes the first widget added the current one, so the full face shows until
    // setFace() picks another.
    m_faces->addWidget(m_full);
    m_faces->addWidget(m_rail);

    // Each face has its own switcher; both requests leave through the same signal, so the owner
    // need not know which face is shown.
    connect(m_switcher, &ProductSwitcher::newProductRequested, this, &Sidebar::newProductRequested);
    connect(m_rail->switcher(), &ProductSwitcher::newProductRequested, this, &Sidebar::newProductRequested);
    // A page's text is not in the rows: a save of it alone leaves them be.
    for (auto signal :
         {&AppState::storeChanged, &AppState::storePageListChanged, &AppState::storeProductsChanged,
          &AppState::selectedProductIDChanged, &AppState::selectedPageIDChanged, &AppState::screenChanged})
        connect(&state, signal, this, &Sidebar::scheduleRefresh);
    followTheme(this, [this] {
        // A theme change leaves the rows equal, and refresh() would return early; this flag makes
        // it rebuild the list all the same.
        m_restyled = true;
        scheduleRefresh();
    });
    // Called directly, not scheduled, so the list already exists when the constructor returns.
    refresh();
}

Sidebar::~Sidebar() = default;

void Sidebar::setFace(Face face)
{
    m_face = face;
    m_faces->setCurrentWidget(face == Face::rail ? static_cast<QWidget *>(m_rail) : m_full);
    // minimumSizeHint() depends on the face shown, so the parent's layout has to be told to ask
    // again.
    updateGeometry();
}

QSize Sidebar::minimumSizeHint() const
{
    // A stacked layout reports the largest minimum of all its pages, which would keep the sidebar
    // as wide as the full face needs while the rail is shown. Only the current face is counted
    // here, including a minimum size set on it explicitly.
    const QWidget *shown = m_faces->currentWidget();
    return shown ? shown->minimumSizeHint().expandedTo(shown->minimumSize()) : QWidget::minimumSizeHint();
}

// The click handlers that change m_expansion call this themselves, because the expansion belongs
// to the sidebar and no state signal need announce a change in it.
void Sidebar::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh() in the meantime clears the flag, and the timer then has nothing left
        // to do.
        if (m_refreshPending)
            refresh();
    });
}

void Sidebar::refresh()
{
    m_refreshPending = false;
    // The rail comes before the comparison because the early return concerns only the full face's
    // list; placed after it, the rail would miss changes that leave these rows equal.
    m_rail->refresh();
    Rows next = rows(m_state, m_expansion);
    // On the first call there is no list yet, so one is built even if the new rows equal the
    // initial empty ones.
    if (m_list && !m_restyled && next == m_rows)
        return;
    m_restyled = false;
    m_rows = std::move(next);
    // Read before the old list is taken out, since removing it can shorten the scroll range and
    // move the bar.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // The old rows go later: a click that changed the state may still be
    // running inside one of them.
    if (m_list) {
        m_scrolled->removeWidget(m_list);
        // Taking a widget out of its layout neither hides nor deletes it; left visible, the old
        // list would be drawn along with the new one until its deletion.
        m_list->hide();
        m_list->deleteLater();
    }
    m_list = buildList();
    m_scrolled->insertWidget(0, m_list);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *Sidebar::buildList()
{
    // Made without a parent; it gets one when refresh() inserts it into the scrolled column.
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *column = Box::column(list, 2);
    addScreenEntries(column, list);
    addAreas(column, list);
    addVersions(column, list);
    return list;
}

void Sidebar::addScreenEntries(QVBoxLayout *column, QWidget *parent)
{
    column->addSpacing(8);
    for (const ScreenEntry &entry : m_rows.screens) {
        QHBoxLayout *content = nullptr;
        StyledButton *button = rowButton(entry.selected, 9, 0, parent, &content);
        content->addWidget(column15(new SymbolView(entry.symbol, 12, Theme::textMuted), button));
        content->addWidget(rowText(entry.text, std::nullopt, button), 1);
        // A missing count and a count of zero look the same: no number at all.
        if (entry.count.value_or(0) > 0)
            content->addWidget(countLabel(*entry.count, button));
        button->setToolTip(entry.help);
        button->setAccessibleName(entry.text);
        AppState &state = m_state;
        // Copied because the entry lives in m_rows, which the next refresh() replaces. The handler
        // holds nothing that belongs to the row.
        const AppScreen screen = entry.screen;
        connect(button, &QAbstractButton::clicked, &state, [&state, screen] { showLater(state, screen); });
        column->addWidget(button);
    }
}

QWidget *Sidebar::sectionTitle(const QString &title, QWidget *trailing, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setFixedHeight(24);
    auto *row = Box::row(box, 4, {8, 0, 2, 0});
    row->addWidget(makeLabel(title, {11, Theme::textFaint, QFont::Medium}, box));
    row->addStretch(1);
    // The trailing widget may be null. Callers create it without a parent, and the title box takes
    // it over here, so it goes when the list is rebuilt.
    if (trailing) {
        trailing->setParent(box);
        row->addWidget(trailing);
    }
    return box;
}

void Sidebar::addAreas(QVBoxLayout *column, QWidget *parent)
{
    // The flag hides the whole section, its title and \"+\" included, and not just the rows.
    if (!m_rows.showsAreas)
        return;
    column->addSpacing(8);
    column->addWidget(SidebarParts::hairline(parent));
    column->addSpacing(10);
    column->addWidget(sectionTitle(u"Áreas"_s, new NewAreaButton(m_state), parent));
    for (const AreaRow &row : m_rows.areas) {
        column->addWidget(areaRow(row, parent));
        // Only the pages are tested, not row.open: a closed area shows none as long as the model
        // gives it an empty list.
        if (row.pages.isEmpty())
            continue;
        // An area may hold thousands of pages: the list makes the widgets
        // of the rows in view only.
        auto makeRow = [this](const PageRow &page, QWidget *list) { return pageRow(page, list); };
        // The height comes from the same style that rowButton() gives the rows, and the spacing
        // from this column. A page row of another height would no longer match what the list is
        // told, so change them together.
        column->addWidget(
            new SidebarPageList(row.pages, makeRow, RowButtonStyle().height(), column->spacing(), m_scroll, parent));
    }
}

QWidget *Sidebar::areaRow(const AreaRow &row, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = Box::row(box, 0);

    auto *disclosure = new StyledButton(LinkButtonStyle(), QString(), box);
    disclosure->setFixedSize(22, 28);
    auto *chevron = Box::row(disclosure);
    // The chevron turned a quarter when open.
    chevron->addWidget(
        new SymbolView(row.open ? u"chevron.down"_s : u"chevron.right"_s, 9, Theme::textFaint, disclosure), 0,
        Qt::AlignCenter);
    disclosure->setToolTip(row.disclosureHelp);
    disclosure->setAccessibleName(row.disclosureName);
    // Copied for the two handlers below, as the row belongs to m_rows. It is empty for the row
    // that stands for no area.
    const std::optional<QString> area = row.area;
    // Queued, so the toggle runs after the button has finished handling its click and not from
    // within it. The area's own button and \"Anteriores\" are connected the same way.
    connect(
        disclosure, &QAbstractButton::clicked, this,
        [this, area] {
            toggle(m_state, m_expansion, area);
            scheduleRefresh();
        },
        Qt::QueuedConnection);
    layout->addWidget(disclosure);

    QHBoxLayout *content = nullptr;
    StyledButton *button = rowButton(row.selected, 9, 0, box, &content);
    // The row without an area has its label in the muted colour, to set it apart from the named
    // ones.
    content->addWidget(rowText(row.label, row.area ? Theme::textBody : Theme::textMuted, button), 1);
    content->addWidget(countLabel(row.count, button));
    button->setToolTip(plainToolTip(row.help));
    button->setAccessibleName(row.label);
    connect(
        button, &QAbstractButton::clicked, this,
        [this, area] {
            // The expansion is passed along with the state, so the rows may change even when the
            // screen does not; hence the refresh scheduled by hand.
            showArea(m_state, m_expansion, area);
            scheduleRefresh();
        },
        Qt::QueuedConnection);
    layout->addWidget(button, 1);
    return box;
}

QWidget *Sidebar::pageRow(const PageRow &page, QWidget *parent)
{
    QHBoxLayout *content = nullptr;
    StyledButton *button = rowButton(page.selected, 8, 20, parent, &content);
    content->addWidget(new KindIcon(page.kind, 14, button));
    // A page without a code gets no label for it, and its title moves left into the free space.
    if (!page.code.isEmpty()) {
        auto *codeLabel = makeLabel(page.code, LabelLook::caption().inButton(), button);
        followTheme(codeLabel, [codeLabel] {
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPixelSize(Theme::s(11));
            codeLabel->setFont(mono);
        });
        content->addWidget(codeLabel);
    }
    content->addWidget(rowText(page.title, std::nullopt, button), 1);
    content->addWidget(new PMCommentDot(m_state, page.id, button));
    button->setToolTip(page.help);
    button->setAccessibleName(page.title);
    AppState &state = m_state;
    const QUuid id = page.id;
    // The state is the context and the id a copy, so the handler uses neither this sidebar nor the
    // PageRow it was built from.
    connect(button, &QAbstractButton::clicked, &state, [&state, id] { selectLater(state, id); });
    PageContextMenu::attach(button, state, storedSummary(state, id));
    return button;
}

void Sidebar::addVersions(QVBoxLayout *column, QWidget *parent)
{
    const VersionRows &shown = m_rows.versions;
    // With no versions the title goes too, and with it the \"+\", even if showsPlus is set.
    if (shown.total == 0)
        return;
    AppState &state = m_state;
    column->addSpacing(10);
    // Stays null when no \"+\" is wanted, which sectionTitle() accepts.
    QWidget *plus = nullptr;
    if (shown.showsPlus) {
        plus = new SectionPlusButton(u"Nueva versión: una página con lo que trae"_s, [&state] {
            state.createPage(PageKind::changelog, std::nullopt, std::nullopt, QString());
        });
    }
    column->addWidget(sectionTitle(u"Versiones"_s, plus, parent));
    for (const VersionRow &version : shown.current)
        column->addWidget(versionRow(version, parent));
    // Ends the section here, so \"Ver todas\" can appear only when there are older versions,
    // whatever showsAll says.
    if (shown.olderCount == 0)
        return;

    QHBoxLayout *content = nullptr;
    // Never drawn as selected, because this row only opens and closes the group and leads to no
    // screen.
    StyledButton *older = rowButton(false, 9, 0, parent, &content);
    content->addWidget(
        column15(new SymbolView(shown.olderOpen ? u"chevron.down"_s : u"chevron.right"_s, 9, Theme::textFaint), older));
    content->addWidget(rowText(u"Anteriores"_s, Theme::textMuted, older), 1);
    content->addWidget(countLabel(shown.olderCount, older));
    older->setToolTip(olderHelp(shown.olderOpen));
    older->setAccessibleName(u"Anteriores"_s);
    connect(
        older, &QAbstractButton::clicked, this,
        [this] {
            toggleOlder(m_state, m_expansion);
            scheduleRefresh();
        },
        Qt::QueuedConnection);
    column->addWidget(older);
    // Drawn whether or not olderOpen is set: the model decides how many older versions are listed,
    // and this loop takes them as given.
    for (const VersionRow &version : shown.olderShown)
        column->addWidget(versionRow(version, parent));
    if (shown.showsAll) {
        const AppScreen all = AppScreen::kind(PageKind::changelog);
        // rowButton() points `content` at the new row's layout, so from here on it no longer
        // refers to the \"Anteriores\" row.
        StyledButton *button = rowButton(shown.allSelected, 9, 0, parent, &content);
        content->addWidget(column15(nullptr, button));
        const QString text = u"Ver todas (%1)"_s.arg(shown.total);
        content->addWidget(rowText(text, Theme::textMuted, button), 1);
        button->setToolTip(u"Abrir la lista con todas las versiones"_s);
        button->setAccessibleName(text);
        connect(button, &QAbstractButton::clicked, &state, [&state, all] { showLater(state, all); });
        column->addWidget(button);
    }
}

QWidget *Sidebar::versionRow(const VersionRow &version, QWidget *parent)
{
    QHBoxLayout *content = nullptr;
    StyledButton *button = rowButton(version.selected, 9, 0, parent, &content);
    content->addWidget(column15(new StatusDot(7, version.dot), button));
    if (version.note.isEmpty()) {
        content->addWidget(rowText(version.title, std::nullopt, button), 1);
    } else {
        // Both the note and the title are made without a parent, as NameWithNote is handed the
        // pair to lay out; the title alone, in the other branch, goes straight into the row.
        auto *note = new ElidedLabel(version.note);
        followTheme(note, [note] {
            note->setFont(Theme::font(12));
            SidebarParts::setTextColour(note, Theme::textFaint);
        });
        content->addWidget(new NameWithNote(rowText(version.title, std::nullopt, nullptr), note, 9, button), 1);
    }
    button->setToolTip(plainToolTip(version.help));
    button->setAccessibleName(version.title);
    AppState &state = m_state;
    const QUuid id = version.id;
    connect(button, &QAbstractButton::clicked, &state, [&state, id] { selectLater(state, id); });
    // The menu receives a function and not a summary, so it can show the page as it is when
    // opened, even if this row was built earlier.
    PageContextMenu::attach(button, state, storedSummary(state, id));
    return button;
}

} // namespace tavorn
