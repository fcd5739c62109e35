#include "pages/PageSearchModel.h"

#include "platform/Text.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace tavorn {

namespace {

// Canonical composition, so "é" typed matches "e" + combining accent stored.
// Only text holding a combining mark or a conjoining Hangul letter can change,
// and most titles hold neither: they are taken as they are, without a copy.
QString composed(const QString &text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x0300 && (c.isMark() || (unit >= 0x1100 && unit <= 0x11FF)))
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

// Simple case folding of one UTF-16 unit, as QString's case-insensitive
// search folds, with the ASCII letters done inline.
char16_t foldUnit(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
    return char16_t(QChar::toCaseFolded(char32_t(unit)));
}

// The query as the matcher compares it: composed, then folded.
QString foldedQuery(const QString &query)
{
    QString folded = composed(query);
    for (QChar &c : folded)
        c = QChar(foldUnit(c.unicode()));
    return folded;
}

// Whether `text` contains the folded query, letter case ignored and accents
// kept. Written out because it runs on every page for every keystroke.
bool containsQuery(const QString &text, QStringView folded)
{
    const QString haystack = composed(text);
    const qsizetype length = folded.size();
    if (length == 0)
        return true;
    const char16_t *units = reinterpret_cast<const char16_t *>(haystack.constData());
    const char16_t *needle = reinterpret_cast<const char16_t *>(folded.data());
    for (qsizetype start = 0; start + length <= haystack.size(); ++start) {
        if (foldUnit(units[start]) != needle[0])
            continue;
        qsizetype matched = 1;
        while (matched < length && foldUnit(units[start + matched]) == needle[matched])
            ++matched;
        if (matched == length)
            return true;
    }
    return false;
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

// Whether a page matches one folded query. The kind labels and the code are
// the same test for every page: decided once.
class Matcher
{
public:
    explicit Matcher(const QString &folded) : m_query(folded), m_code(codeQuery(folded))
    {
        for (const PageKind kind : PageKind::allCases())
            m_kindMatches[kind.sortOrder()] = containsQuery(kind.label(), m_query);
    }

    bool operator()(const PageSummary &page) const
    {
        return m_kindMatches[page.kind.sortOrder()]
            || (m_code && page.kind == m_code->kind && page.number == m_code->number)
            || containsQuery(page.title, m_query) || (page.area && containsQuery(*page.area, m_query));
    }

    bool isCode() const { return m_code.has_value(); }

private:
    QString m_query;
    bool m_kindMatches[4] = {};
    std::optional<CodeQuery> m_code;
};

// Newest edit first; among equal edit times the given order. Sorting on both
// keys gives the stable order with any sort, partial ones included.
class EditOrder
{
public:
    explicit EditOrder(const QList<PageSummary> &pages) : m_edited(size_t(pages.size()))
    {
        for (qsizetype i = 0; i < pages.size(); ++i)
            m_edited[size_t(i)] = pages[i].editedAt.isValid() ? pages[i].editedAt.toMSecsSinceEpoch()
                                                              : std::numeric_limits<qint64>::min();
    }

    bool operator()(qsizetype a, qsizetype b) const
    {
        const qint64 editedA = m_edited[size_t(a)];
        const qint64 editedB = m_edited[size_t(b)];
        return editedA != editedB ? editedA > editedB : a < b;
    }

private:
    std::vector<qint64> m_edited;
};

QList<PageSummary> pick(const QList<PageSummary> &pages, const std::vector<qsizetype> &indices)
{
    QList<PageSummary> result;
    result.reserve(qsizetype(indices.size()));
    for (const qsizetype index : indices)
        result.append(pages[index]);
    return result;
}

} // namespace

PageSearchModel::PageSearchModel(QList<PageSummary> pages) : m_pages(std::move(pages))
{
    m_results = results(m_pages, m_query);
}

QList<PageSummary> PageSearchModel::results(const QList<PageSummary> &pages, const QString &query)
{
    const QString q = foldedQuery(Text::trimBlanks(query));
    const EditOrder order(pages);
    // By reference: the sorts copy their comparator at every level.
    const auto newestFirst = [&order](qsizetype a, qsizetype b) { return order(a, b); };
    std::vector<qsizetype> indices;
    if (q.isEmpty()) {
        indices.resize(size_t(pages.size()));
        std::iota(indices.begin(), indices.end(), 0);
        const auto recent = indices.begin() + std::min<qsizetype>(pages.size(), recentLimit);
        std::partial_sort(indices.begin(), recent, indices.end(), newestFirst);
        indices.erase(recent, indices.end());
        return pick(pages, indices);
    }

    const Matcher matches(q);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (matches(pages[i]))
            indices.push_back(i);
    }
    std::sort(indices.begin(), indices.end(), newestFirst);
    return pick(pages, indices);
}

void PageSearchModel::setPages(QList<PageSummary> pages)
{
    m_pages = std::move(pages);
    m_results = results(m_pages, m_query);
}

void PageSearchModel::setQuery(const QString &query)
{
    const QString before = foldedQuery(Text::trimBlanks(m_query));
    const QString now = foldedQuery(Text::trimBlanks(query));
    m_query = query;
    m_selection = 0;
    // A typed letter only narrows: what the longer query matches lies among
    // the pages the shorter one matched, already in order. A code does not
    // ("s-12" is no title match of "s-1"), so it looks at every page.
    const Matcher matches(now);
    if (!before.isEmpty() && now.contains(before) && !matches.isCode()) {
        m_results.removeIf([&matches](const PageSummary &page) { return !matches(page); });
        return;
    }
    m_results = results(m_pages, m_query);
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
