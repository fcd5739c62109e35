/*
 * Lays out the narrow column of icon buttons, with fixed parts at the top and bottom and a
 * scrolling middle that follows the state. The functions of IconRailModel turn AppState into a
 * plain Rows value; refresh compares it with the one on show and replaces the middle's buttons
 * only when it differs. A click carries its own copy of the target screen to showLater, and the
 * areas menu is built from the state at the moment it opens.
 */
#include "ui/window/IconRail.h"

#include "ai/ClaudeUsageRing.h"
#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "app/SheetRequests.h"
#include "app/UpdateButton.h"
#include "design/SidebarDesign.h"
#include "services/production/SidebarProduction.h"
#include "ui/product/ProductSwitcher.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainScrollArea.h"
#include "ui/style/SidebarParts.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/window/AccountMenu.h"
#include "ui/window/NewPageMenu.h"
#include "ui/window/SidebarModel.h"
#include "ui/window/SyncStatusView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace IconRailModel {

// The order of the calls is the order on the rail. The board is left out while there are no pages,
// and Research is marked by a test of its own instead of a comparison with one screen.
QList<Button> screenButtons(const AppState &state)
{
    QList<Button> buttons;
    auto add = [&](const char *symbol, const QString &text, const AppScreen &screen, bool selected) {
        buttons.append({QString::fromLatin1(symbol), text, screen, selected});
    };
    add("square.text.square", u"Resumen"_s, AppScreen::home(), SidebarModel::isScreen(state, AppScreen::home()));
    add("lightbulb", u"Ideas"_s, AppScreen::ideas(), SidebarModel::isScreen(state, AppScreen::ideas()));
    if (!state.pages().isEmpty())
        add("rectangle.split.3x1", u"Tablero"_s, AppScreen::board(), SidebarModel::isScreen(state, AppScreen::board()));
    add("person.2.wave.2", u"Research"_s, AppScreen::research(), SidebarModel::isResearch(state));
    return buttons;
}

// Empty while there are no versions, and refresh then adds no button for it.
std::optional<Button> versionsButton(const AppState &state)
{
    if (state.versions().isEmpty())
        return std::nullopt;
    const AppScreen screen = AppScreen::kind(PageKind::changelog);
    return Button{u"sparkles"_s, u"Versiones"_s, screen, SidebarModel::isScreen(state, screen)};
}

bool showsAreasMenu(const AppState &state)
{
    return !state.pages().isEmpty();
}

// An open page takes precedence over the screen: the content panel shows the page's editor even if
// the screen beneath is still an area, so the button must not look selected then.
bool areasMenuSelected(const AppState &state)
{
    if (state.selectedPageID())
        return false;
    const auto type = state.screen().type();
    return type == AppScreen::Case::area || type == AppScreen::Case::noArea;
}

// An item without a screen is a message, not a destination. Two areas and some pages outside them
// give three entries; no areas and no such pages give the single message.
QList<AreaItem> areasMenu(const AppState &state)
{
    QList<AreaItem> items;
    for (const QString &name : state.areas())
        items.append({name, AppScreen::area(name)});
    if (!state.areaPages(std::nullopt).isEmpty())
        items.append({u"Sin área"_s, AppScreen::noArea()});
    if (items.isEmpty())
        items.append({u"Aún no hay áreas"_s, std::nullopt});
    return items;
}

// Gathers everything the middle of the rail draws from. Something that should make the rail
// rebuild has to be part of this value, since refresh looks at nothing else.
Rows rows(const AppState &state)
{
    Rows result;
    result.screens = screenButtons(state);
    result.showsAreasMenu = showsAreasMenu(state);
    result.areasMenuSelected = areasMenuSelected(state);
    result.versions = versionsButton(state);
    return result;
}

} // namespace IconRailModel

namespace {

// A symbol in a 36 × 32 frame, on the selected fill when selected.
class RailIcon final : public QWidget
{
public:
    RailIcon(const QString &symbol, bool selected, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_selected(selected)
    {
        setFixedSize(36, 32);
        // Lets the mouse through to the button that the icon covers.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::color(Theme::selected));
            painter.drawRoundedRect(QRectF(rect()), 7, 7);
        }
        // The symbol follows Theme::s while the frame stays fixed. Dividing by 2.0 keeps the half
        // pixel of an odd side: 14 gives offsets of 11 and 9, and 17 gives 9.5 and 7.5.
        const int side = Theme::s(14);
        const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        Symbols::paint(painter, box, m_symbol, Theme::color(m_selected ? Theme::textStrong : Theme::textMuted));
    }

private:
    QString m_symbol;
    bool m_selected;
};

// The button has no text of its own, so the same words serve as tool tip and accessible name.
// Selection is fixed when the icon is made; showing another one takes a new button.
StyledButton *iconButton(const ButtonStyle &style, const QString &symbol, const QString &text, bool selected,
                         QWidget *parent)
{
    auto *button = new StyledButton(style, QString(), parent);
    auto *content = Box::row(button);
    content->addWidget(new RailIcon(symbol, selected, button));
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setFixedSize(36, 32);
    return button;
}

// The rail divider: a hairline inset 8 pt with 2 pt above and below.
QWidget *divider(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = Box::column(box, Box::styleSpacing, {8, 2, 8, 2});
    layout->addWidget(SidebarParts::hairline(box));
    return box;
}

} // namespace

// Adds the parts from top to bottom, so the order of these calls is the order on screen.
IconRail::IconRail(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    auto *column = Box::column(this, 4, {0, 0, 0, 10});
    column->addSpacing(30);
    column->addWidget(new UpdateButton(true, this), 0, Qt::AlignHCenter);
    m_switcher = new ProductSwitcher(state, true, this);
    column->addWidget(m_switcher, 0, Qt::AlignHCenter);
    auto *newPage = new NewPageMenu(state, std::nullopt, this);
    newPage->setFixedSize(36, 32);
    column->addWidget(newPage, 0, Qt::AlignHCenter);
    column->addWidget(divider(this));

    m_navigation = new QWidget;
    m_navigationColumn = Box::column(m_navigation, 4);
    // A low window scrolls the icons with the wheel rather than squeeze
    // them over each other; the rail is too narrow for a bar.
    QScrollArea *navigation = plainScrollArea(m_navigation, this);
    navigation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The one part with a stretch factor: it takes the spare height, which holds everything added
    // after it at the bottom of the rail.
    column->addWidget(navigation, 1);

    column->addWidget(divider(this));
    column->addWidget(new SidebarDesign(state, true, this), 0, Qt::AlignHCenter);
    column->addWidget(divider(this));
    column->addWidget(new SidebarProduction(state, true, this), 0, Qt::AlignHCenter);
    column->addWidget(divider(this));
    auto *sync = new SyncStatusView(state, true, this);
    sync->setFixedHeight(22); // its button is 22 high
    column->addWidget(sync, 0, Qt::AlignHCenter);
    m_search = iconButton(HoverButtonStyle(), u"magnifyingglass"_s, u"Buscar una página (Ctrl+K)"_s, false, this);
    connect(m_search, &QAbstractButton::clicked, &state, [&state] { state.sheets().setShowingSearch(true); });
    column->addWidget(m_search, 0, Qt::AlignHCenter);
    m_usage = new ClaudeUsageRing(state, this);
    column->addWidget(m_usage, 0, Qt::AlignHCenter);
    m_account = new AccountMenu(state, this);
    column->addWidget(m_account, 0, Qt::AlignHCenter);
    // Comes after the navigation column has been created, because refresh fills it.
    refresh();
}

// Brings the middle of the rail in line with the state. m_rows is empty before the first call, so
// that one always builds; later calls return early when nothing shown would change, which keeps
// the buttons in place.
void IconRail::refresh()
{
    IconRailModel::Rows next = IconRailModel::rows(m_state);
    if (m_rows == next)
        return;
    m_rows = std::move(next);
    // Rows are replaced, not updated: a click that changes the screen may
    // still be running inside the old button.
    while (QLayoutItem *item = m_navigationColumn->takeAt(0)) {
        // takeAt gives up the layout item but leaves its widget a child of m_navigation, so both
        // need handling. Hiding comes first because deleteLater waits for the event loop, and the
        // old button would otherwise stay visible among the new ones. Spacings and the stretch
        // have no widget.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    AppState &state = m_state;
    auto addButton = [&](const IconRailModel::Button &model) {
        StyledButton *button = iconButton(HoverButtonStyle(), model.symbol, model.text, model.selected, m_navigation);
        // Copied into the click handler: the model belongs to m_rows, which the next refresh
        // overwrites.
        const AppScreen screen = model.screen;
        connect(button, &QAbstractButton::clicked, &state, [&state, screen] { showLater(state, screen); });
        m_navigationColumn->addWidget(button, 0, Qt::AlignHCenter);
    };
    m_navigationColumn->addSpacing(4);
    for (const IconRailModel::Button &button : m_rows->screens)
        addButton(button);
    if (m_rows->showsAreasMenu) {
        m_navigationColumn->addWidget(divider(m_navigation));
        m_navigationColumn->addSpacing(4);
        StyledButton *areas
            = iconButton(LinkButtonStyle(), u"square.grid.2x2"_s, u"Áreas"_s, m_rows->areasMenuSelected, m_navigation);
        // Opens at the button's top right corner, beside the rail. The menu is built on the click,
        // so it lists the areas of that moment even though a change in their names alone doesn't
        // rebuild the rail.
        connect(areas, &QAbstractButton::clicked, this,
                [this, areas] { buildAreasMenu()->popup(areas->mapToGlobal(QPoint(areas->width(), 0))); });
        m_navigationColumn->addWidget(areas, 0, Qt::AlignHCenter);
    }
    if (m_rows->versions)
        addButton(*m_rows->versions);
    // Keeps the icons at the top when the scroll area is taller than they are.
    m_navigationColumn->addStretch(1);
}

// Reads the buttons back from the layout in their order on the rail, areas and versions included
// when present. Spacings give a null widget and dividers are plain widgets, so the cast drops
// both; buttons already replaced have left the layout and don't appear.
QList<StyledButton *> IconRail::navigationButtons() const
{
    QList<StyledButton *> buttons;
    for (int i = 0; i < m_navigationColumn->count(); ++i) {
        if (auto *button = qobject_cast<StyledButton *>(m_navigationColumn->itemAt(i)->widget()))
            buttons.append(button);
    }
    return buttons;
}

// Makes a new menu on each call, which deletes itself once closed. One that is never shown lives
// on as a child of the rail.
QMenu *IconRail::buildAreasMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AppState &state = m_state;
    for (const IconRailModel::AreaItem &item : IconRailModel::areasMenu(state)) {
        QAction *action = menu->addAction(item.title);
        // A message entry stays visible but can't be chosen, and skipping the rest avoids reading
        // a screen it doesn't have.
        if (!item.screen) {
            action->setEnabled(false);
            continue;
        }
        // Copied because the list of items is a temporary that ends with the loop, long before an
        // entry is chosen.
        const AppScreen screen = *item.screen;
        connect(action, &QAction::triggered, &state, [&state, screen] { showLater(state, screen); });
    }
    return menu;
}

} // namespace tavorn
