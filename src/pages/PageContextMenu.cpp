/*
 * Builds a page's right-click menu in two steps: entries() describes it as plain PageMenuEntry
 * values, and add() turns those into Qt actions. attach() ties both to a widget: each request
 * makes a new menu, and fill() loads it for the page as it is at that moment. Choosing an entry
 * then calls back into AppState.
 */
#include "pages/PageContextMenu.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"

#include <QMenu>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

PageMenuEntry divider()
{
    PageMenuEntry entry;
    entry.type = PageMenuEntry::Type::divider;
    return entry;
}

PageMenuEntry submenu(const QString &title, QList<PageMenuEntry> children)
{
    PageMenuEntry entry;
    entry.type = PageMenuEntry::Type::submenu;
    entry.title = title;
    entry.children = std::move(children);
    return entry;
}

// Leaves the type at its default, action, so add() makes a checkable item of it.
PageMenuEntry tick(const QString &title, bool checked, std::function<void()> action)
{
    PageMenuEntry entry;
    entry.title = title;
    entry.checkable = true;
    entry.checked = checked;
    entry.action = std::move(action);
    return entry;
}

void add(QMenu *menu, const QList<PageMenuEntry> &entries)
{
    for (const PageMenuEntry &entry : entries) {
        switch (entry.type) {
        case PageMenuEntry::Type::divider:
            menu->addSeparator();
            break;
        case PageMenuEntry::Type::submenu:
            // Recursion handles nesting of any depth; an empty list gives an empty submenu.
            add(menu->addMenu(entry.title), entry.children);
            break;
        case PageMenuEntry::Type::action: {
            // The entry's function is copied into the connection, because fill() passes a
            // temporary list that is gone before the user chooses.
            QAction *action = menu->addAction(entry.title);
            action->setCheckable(entry.checkable);
            action->setChecked(entry.checked);
            if (entry.destructive)
                action->setProperty("destructive", true);
            // Chosen ticked or not, the entry asks for its value.
            QObject::connect(action, &QAction::triggered, menu, [run = entry.action] {
                if (run)
                    run();
            });
            break;
        }
        }
    }
}

} // namespace

namespace PageContextMenu {

QList<PageMenuEntry> entries(AppState &state, const PageSummary &page)
{
    const QUuid id = page.id;
    // The lambdas hold this pointer and their own copy of the id, so they need the state to
    // outlive the menu, but not `page`.
    AppState *s = &state;

    QList<PageMenuEntry> kinds;
    for (const PageKind kind : PageKind::allCases())
        kinds << tick(kind.label(), page.kind == kind, [s, kind, id] { s->setKind(kind, id); });

    QList<PageMenuEntry> statuses;
    // The statuses depend on the kind, so a menu built before a kind change would still offer the
    // old kind's.
    for (const PageStatus status : page.kind.statuses())
        statuses << tick(status.label(), page.status == status, [s, status, id] { s->setStatus(status, id); });

    QList<PageMenuEntry> menu{submenu(u"Tipo"_s, kinds), submenu(u"Estado"_s, statuses)};

    if (page.kind != PageKind::changelog) {
        QList<PageMenuEntry> areas;
        for (const QString &name : state.areas())
            areas << tick(name, page.area == name, [s, name, id] { s->setArea(name, id); });
        if (page.area) {
            areas << divider();
            PageMenuEntry clear;
            clear.title = u"Quitar el área"_s;
            clear.action = [s, id] { s->setArea(std::nullopt, id); };
            areas << clear;
        }
        menu << submenu(u"Área"_s, areas);
    }

    menu << divider();
    PageMenuEntry remove;
    remove.title = u"Borrar…"_s;
    remove.destructive = true;
    remove.action = [s, page] { s->sheets().setPageToDelete(page); };
    menu << remove;
    return menu;
}

void fill(QMenu *menu, AppState &state, const PageSummary &page)
{
    menu->clear();
    add(menu, entries(state, page));
}

void attach(QWidget *row, AppState &state, std::function<PageSummary()> page)
{
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(row, &QWidget::customContextMenuRequested, row,
                     [row, &state, page = std::move(page)](const QPoint &at) {
                         // popup() returns at once, so the menu lives on the heap and deletes
                         // itself on closing, or with the row if that goes first.
                         auto *menu = new QMenu(row);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         fill(menu, state, page());
                         menu->popup(row->mapToGlobal(at));
                     });
}

} // namespace PageContextMenu

} // namespace tavorn
