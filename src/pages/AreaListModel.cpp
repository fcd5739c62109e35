/*
 * Works out what an area's list shows, without any widgets. Pages are grouped by kind first, the
 * chips are made from all groups, and only then does the filter choose which groups become
 * sections. The same types also decide what a chip click does to the filter and what the creation
 * menu offers.
 */
#include "pages/AreaListModel.h"

#include "app/AppState.h"
#include "pages/PageTemplates.h"

using namespace Qt::StringLiterals;

namespace tavorn {

QString AreaFilterChip::tooltip() const
{
    if (!kind)
        return u"Ver todas las páginas del área"_s;
    return u"Ver solo: %1"_s.arg(title);
}

std::optional<PageKind> AreaFilterChip::filterAfterClick(const std::optional<PageKind> &filter) const
{
    // With the spec filter on, clicking the spec chip clears it, while clicking the doc chip moves
    // the filter to doc.
    if (!kind || filter == kind)
        return std::nullopt;
    return kind;
}

AreaListModel AreaListModel::of(const AppState &state, const std::optional<QString> &area,
                                const std::optional<PageKind> &filter)
{
    AreaListModel model;
    model.area = area;
    const QList<PageSummary> pages = state.areaPages(area);
    model.count = int(pages.size());
    QList<PageListSection> byKind;
    // Going through the kinds and not the pages gives the sections and chips their fixed order.
    for (const PageKind kind : PageKind::allCases()) {
        PageListSection section{kind.plural(), std::nullopt, kind, {}};
        for (const PageSummary &page : pages) {
            if (page.kind == kind)
                section.pages.append(page);
        }
        // A kind without pages gets neither a chip nor a section.
        if (section.pages.isEmpty())
            continue;
        section.pages = newestEditFirst(std::move(section.pages));
        model.kinds.append(kind);
        byKind.append(section);
    }
    // With 3 specs, 2 docs and the spec filter, the chips read 5, 3 and 2, and only the spec
    // section follows. With one kind there is nothing to choose, so no chips are made.
    if (model.kinds.size() >= 2) {
        model.chips.append({u"Todo"_s, model.count, !filter, std::nullopt});
        for (const PageListSection &section : std::as_const(byKind))
            model.chips.append({section.title, int(section.pages.size()), filter == section.kind, section.kind});
    }
    for (const PageListSection &section : std::as_const(byKind)) {
        if (!filter || filter == section.kind)
            model.sections.append(section);
    }
    return model;
}

QList<AreaMenuItem> AreaListModel::menu(const AppState &state)
{
    QList<AreaMenuItem> items;
    for (const PageKind kind : PageKind::allCases()) {
        // Changelog pages are not offered for creation here.
        if (kind == PageKind::changelog)
            continue;
        items.append({u"Nueva %1"_s.arg(kind.label().toLower()), kind, std::nullopt});
        // Templates follow the empty page of their kind, named by kind and template.
        for (const PageTemplate &pageTemplate : state.pageTemplates().templates(kind, false))
            items.append({u"%1: %2"_s.arg(kind.label(), pageTemplate.name), kind, pageTemplate});
    }
    return items;
}

QString AreaListModel::title() const
{
    return area.value_or(u"Sin área"_s);
}

QString AreaListModel::symbol() const
{
    return area ? u"square.grid.2x2"_s : u"tray"_s;
}

QString AreaListModel::emptyTitle() const
{
    // The list of pages without an area is empty when every page has one, so its title reads as
    // good news.
    if (area)
        return u"Nada en «%1»"_s.arg(*area);
    return u"Todo tiene área"_s;
}

QString AreaListModel::emptyDetail()
{
    return u"Asigna un área a una página desde su botón «Área»."_s;
}

} // namespace tavorn
