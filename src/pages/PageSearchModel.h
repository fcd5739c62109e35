#pragma once

#include "model/PageSummary.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// What the page search palette shows and which page its keys pick: the
// query, the highlighted row and the results derived from both. The widget
// only draws it and forwards keys.
class PageSearchModel final
{
public:
    // With an empty query: the pages edited last, this many at most.
    static constexpr int recentLimit = 30;

    explicit PageSearchModel(QList<PageSummary> pages = {});

    // Newest edit first (ties keep the given order). A query trimmed of
    // spaces and tabs matches a page whose title, kind label or area contains
    // it (letter case ignored, accents kept) or whose code equals it; an
    // empty one gives the recent pages.
    static QList<PageSummary> results(const QList<PageSummary> &pages, const QString &query);

    const QList<PageSummary> &pages() const { return m_pages; }
    // New pages (a sync while the palette is open); the selection stays,
    // even when it now points past the results.
    void setPages(QList<PageSummary> pages);

    const QString &query() const { return m_query; }
    // Highlights the first result again.
    void setQuery(const QString &query);

    const QList<PageSummary> &results() const { return m_results; }
    int selection() const { return m_selection; }
    // Whether `selection` names a result; none is highlighted otherwise.
    bool hasSelection() const { return m_selection >= 0 && m_selection < m_results.size(); }

    // Down and Up arrows, held within the results.
    void moveDown();
    void moveUp();
    // The page Return opens: the highlighted result, if any.
    std::optional<PageSummary> chosen() const;

private:
    QList<PageSummary> m_pages;
    QString m_query;
    QList<PageSummary> m_results;
    int m_selection = 0;
};

} // namespace tavorn
