#include "pages/PageSearchModel.h"

#include "platform/Text.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace tavorn {

namespace {

// Canonical composition, so "é" typed matches "e" + combining accent stored.
QString composed(const QString &text)
{
    for (const QChar c : text) {
        // Below the combining marks nothing can change by composing.
        if (c.unicode() >= 0x0300)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

bool containsQuery(const QString &text, const QString &query)
{
    return composed(text).contains(query, Qt::CaseInsensitive);
}

// The query read as a page code "<prefix>-<number>", if it is one: the number
// written as a code writes it ("S-07" is no code).
struct CodeQuery
{
    PageKind kind;
    int number = 0;
};

std::optional<CodeQuery> codeQuery(const QString &query)
{
    if (query.size() < 3 || query[1] != u'-')
        return std::nullopt;
    const QString digits = query.mid(2);
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || QString::number(number) != digits)
        return std::nullopt;
    const QString prefix = query.left(1).toUpper();
    for (const PageKind kind : PageKind::allCases()) {
        if (kind.prefix() == prefix)
            return CodeQuery{kind, number};
    }
    return std::nullopt;
}

// Index order of the pages, newest edit first, stable.
std::vector<qsizetype> newestFirst(const QList<PageSummary> &pages)
{
    std::vector<qint64> edited(size_t(pages.size()));
    for (qsizetype i = 0; i < pages.size(); ++i)
        edited[size_t(i)] = pages[i].editedAt.isValid() ? pages[i].editedAt.toMSecsSinceEpoch()
                                                         : std::numeric_limits<qint64>::min();
    std::vector<qsizetype> order(size_t(pages.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return edited[size_t(a)] > edited[size_t(b)]; });
    return order;
}

} // namespace

PageSearchModel::PageSearchModel(QList<PageSummary> pages) : m_pages(std::move(pages))
{
    m_results = results(m_pages, m_query);
}

QList<PageSummary> PageSearchModel::results(const QList<PageSummary> &pages, const QString &query)
{
    const QString q = composed(Text::trimBlanks(query));
    const std::vector<qsizetype> order = newestFirst(pages);
    QList<PageSummary> found;
    if (q.isEmpty()) {
        const size_t count = std::min(order.size(), size_t(recentLimit));
        found.reserve(qsizetype(count));
        for (size_t i = 0; i < count; ++i)
            found.append(pages[order[i]]);
        return found;
    }

    // The kind labels and the code are the same test for every page: decide
    // them once.
    bool kindMatches[4] = {};
    for (const PageKind kind : PageKind::allCases())
        kindMatches[kind.sortOrder()] = containsQuery(kind.label(), q);
    const std::optional<CodeQuery> code = codeQuery(q);

    for (const qsizetype index : order) {
        const PageSummary &page = pages[index];
        const bool matches = containsQuery(page.title, q) || kindMatches[page.kind.sortOrder()]
                             || (code && page.kind == code->kind && page.number == code->number)
                             || (page.area && containsQuery(*page.area, q));
        if (matches)
            found.append(page);
    }
    return found;
}

void PageSearchModel::setPages(QList<PageSummary> pages)
{
    m_pages = std::move(pages);
    m_results = results(m_pages, m_query);
}

void PageSearchModel::setQuery(const QString &query)
{
    m_query = query;
    m_results = results(m_pages, m_query);
    m_selection = 0;
}

void PageSearchModel::moveDown()
{
    m_selection = std::min(m_selection + 1, std::max(int(m_results.size()) - 1, 0));
}

void PageSearchModel::moveUp()
{
    m_selection = std::max(m_selection - 1, 0);
}

std::optional<PageSummary> PageSearchModel::chosen() const
{
    if (!hasSelection())
        return std::nullopt;
    return m_results[m_selection];
}

} // namespace tavorn
