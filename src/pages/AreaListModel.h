#pragma once

#include "model/PageTemplate.h"
#include "pages/PageListSection.h"

#include <optional>

namespace tavorn {

class AppState;

// One filter chip of an area list: "Todo" (no kind) or one kind.
struct AreaFilterChip
{
    QString title;
    int count = 0;
    bool selected = false;
    std::optional<PageKind> kind;

    QString tooltip() const;
    // The filter after a click: a kind chip toggles its kind, "Todo" clears.
    std::optional<PageKind> filterAfterClick(const std::optional<PageKind> &filter) const;

    bool operator==(const AreaFilterChip &) const = default;
};

// One item of the area's "Nueva página" menu: an empty page of a kind, or a
// page from one of its templates.
struct AreaMenuItem
{
    QString title;
    PageKind kind;
    std::optional<PageTemplate> pageTemplate;
};

// What the list of one area (or of the pages without one) shows, under a
// kind filter. Counts always cover every page of the area; the filter only
// narrows the sections drawn. Changelog pages and ideas are never listed.
struct AreaListModel
{
    std::optional<QString> area;
    int count = 0;
    // The kinds with pages here, in kind order.
    QList<PageKind> kinds;
    // None unless at least two kinds are present.
    QList<AreaFilterChip> chips;
    QList<PageListSection> sections;

    static AreaListModel of(const AppState &state, const std::optional<QString> &area,
                            const std::optional<PageKind> &filter);
    // Spec, decision and doc, each with its non-idea templates after it.
    static QList<AreaMenuItem> menu(const AppState &state);

    QString title() const;
    QString symbol() const;
    bool canRename() const { return area.has_value(); }
    QString emptyTitle() const;
    static QString emptyDetail();
};

} // namespace tavorn
