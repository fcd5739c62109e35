#pragma once

#include "app/AppScreen.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QMenu;
class QVBoxLayout;

namespace tavorn {

class AccountMenu;
class AppState;
class ClaudeUsageRing;
class ProductSwitcher;
class StyledButton;

// What the icon rail offers, derived from AppState.
namespace IconRailModel {

struct Button
{
    QString symbol;
    QString text; // help and accessible name
    AppScreen screen;
    bool selected = false;

    bool operator==(const Button &) const = default;
};
// "Resumen", "Ideas", "Tablero" (once the product has pages), "Research".
QList<Button> screenButtons(const AppState &state);
// "Versiones", while the product has versions.
std::optional<Button> versionsButton(const AppState &state);
// The areas menu shows once the product has pages; it is selected on any
// area screen.
bool showsAreasMenu(const AppState &state);
bool areasMenuSelected(const AppState &state);

struct AreaItem
{
    QString title;
    // None for the text "Aún no hay áreas".
    std::optional<AppScreen> screen;
};
QList<AreaItem> areasMenu(const AppState &state);

// The rail's navigation buttons; the rail rebuilds them only when these
// differ from those shown. The areas menu is built when it opens.
struct Rows
{
    QList<Button> screens;
    bool showsAreasMenu = false;
    bool areasMenuSelected = false;
    std::optional<Button> versions;

    bool operator==(const Rows &) const = default;
};
Rows rows(const AppState &state);

} // namespace IconRailModel

// The sidebar in icons mode: a 72-pt column of icon buttons with the same
// navigation as the full list (no counts, no page rows), the search, plan
// usage and the account menu.
class IconRail final : public QWidget
{
    Q_OBJECT
public:
    explicit IconRail(AppState &state, QWidget *parent = nullptr);

    ProductSwitcher *switcher() const { return m_switcher; }
    AccountMenu *accountMenu() const { return m_account; }
    StyledButton *searchButton() const { return m_search; }
    ClaudeUsageRing *usageRing() const { return m_usage; }
    // The navigation buttons as they are now, top to bottom, by their text.
    QList<StyledButton *> navigationButtons() const;
    QMenu *buildAreasMenu();

    // Brings the buttons up to date, rebuilding them when their rows changed.
    void refresh();

private:
    AppState &m_state;
    ProductSwitcher *m_switcher;
    QWidget *m_navigation;
    QVBoxLayout *m_navigationColumn;
    StyledButton *m_search;
    ClaudeUsageRing *m_usage;
    AccountMenu *m_account;
    std::optional<IconRailModel::Rows> m_rows;
};

} // namespace tavorn
