#pragma once

#include "model/PageSummary.h"

#include <QList>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace tavorn {

class AppState;

// One entry of a page's right-click menu.
struct PageMenuEntry
{
    enum class Type { submenu, action, divider };

    Type type = Type::action;
    QString title;
    bool checkable = false;
    bool checked = false;
    bool destructive = false;
    QList<PageMenuEntry> children;
    std::function<void()> action;
};

// The right-click menu of a page row, wherever pages are listed: its kind,
// status and area changed in place, and "Borrar…", which only asks the main
// window to confirm. Ticks compare against the row's copy of the page; the
// actions address the page by its id.
namespace PageContextMenu {

QList<PageMenuEntry> entries(AppState &state, const PageSummary &page);

// Fills `menu` with the entries (after clearing it).
void fill(QMenu *menu, AppState &state, const PageSummary &page);

// Gives `row` this menu on right click, built afresh each time from the
// row's current page.
void attach(QWidget *row, AppState &state, std::function<PageSummary()> page);

} // namespace PageContextMenu

} // namespace tavorn
