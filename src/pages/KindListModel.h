#pragma once

#include "pages/PageListSection.h"

namespace tavorn {

class AppState;

// What the list of one kind shows: the selected product's pages of the kind
// outside the reserved areas, grouped by the kind's statuses.
struct KindListModel
{
    PageKind kind;
    int count = 0;
    // One per status of the kind that has pages, in the kind's status order.
    QList<PageListSection> sections;

    static KindListModel of(const AppState &state, PageKind kind);
    // The pages of `kind` among `pages` whose area is not reserved, newest
    // edit first.
    static QList<PageSummary> kindPages(const QList<PageSummary> &pages, PageKind kind);
    static bool isReservedArea(const std::optional<QString> &area);

    // Only the spec list offers to jot down an idea.
    bool offersIdea() const { return kind == PageKind::spec; }
    // "Nueva spec", "Nueva guía de ayuda".
    QString newPageTitle() const;
    QString newPageTooltip() const;
    // "Aún no hay guías de ayuda".
    QString emptyTitle() const;
    QString emptyDetail() const { return kind.purpose(); }

    static QString ideaTooltip();
    // The keys of the new-page and new-idea menu commands, as this desktop
    // writes them.
    static QString newPageKeys();
    static QString newIdeaKeys();
};

} // namespace tavorn
