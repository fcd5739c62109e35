#include "pages/AreaListModel.h"

#include "app/AppState.h"

namespace tavorn {

QString AreaFilterChip::tooltip() const
{
    if (!kind)
        return QStringLiteral("Ver todas las páginas del área");
    return QStringLiteral("Ver solo: %1").arg(title);
}

std::optional<PageKind> AreaFilterChip::filterAfterClick(const std::optional<PageKind> &filter) const
{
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
    for (const PageKind kind : PageKind::allCases()) {
        PageListSection section{kind.plural(), std::nullopt, kind, {}};
        for (const PageSummary &page : pages) {
            if (page.kind == kind)
                section.pages.append(page);
        }
        if (section.pages.isEmpty())
            continue;
        section.pages = newestEditFirst(std::move(section.pages));
        model.kinds.append(kind);
        byKind.append(section);
    }
    if (model.kinds.size() >= 2) {
        model.chips.append({QStringLiteral("Todo"), model.count, !filter, std::nullopt});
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
        if (kind == PageKind::changelog)
            continue;
        items.append({QStringLiteral("Nueva %1").arg(kind.label().toLower()), kind, std::nullopt});
        for (const PageTemplate &pageTemplate : state.templates(kind, false))
            items.append({QStringLiteral("%1: %2").arg(kind.label(), pageTemplate.name), kind, pageTemplate});
    }
    return items;
}

QString AreaListModel::title() const
{
    return area.value_or(QStringLiteral("Sin área"));
}

QString AreaListModel::symbol() const
{
    return area ? QStringLiteral("square.grid.2x2") : QStringLiteral("tray");
}

QString AreaListModel::emptyTitle() const
{
    if (area)
        return QStringLiteral("Nada en «%1»").arg(*area);
    return QStringLiteral("Todo tiene área");
}

QString AreaListModel::emptyDetail()
{
    return QStringLiteral("Asigna un área a una página desde su botón «Área».");
}

} // namespace tavorn
