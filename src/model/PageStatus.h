#pragma once

#include "model/Tint.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavorn {

class PageKind;

// Where a page stands. The first six are the phases of a spec; the others
// belong to the other kinds, or are old spec statuses that normalized() maps
// onto phases. Stored as its raw string.
class PageStatus final
{
public:
    enum Value {
        research,
        discovery,
        concept_, // "concept" is a keyword of C++20
        design,
        build,
        launched,
        idea,
        draft,
        review,
        approved,
        done,
        proposed,
        accepted,
        rejected,
        superseded,
        ready,
        published,
    };

    // A default-made status is draft, the initial status of a doc.
    constexpr PageStatus() = default;
    constexpr PageStatus(Value value) : m_value(value) { }
    constexpr operator Value() const { return m_value; }

    static const QList<PageStatus> &allCases();
    // The six phases of a spec, in order.
    static const QList<PageStatus> &phases();
    // Exact raw values only.
    static std::optional<PageStatus> fromRawValue(QStringView text);

    // The status a page of `kind` shows for a stored status: for a spec the
    // old statuses idea, draft, review, approved and done become phases;
    // everything else is returned as it is.
    static PageStatus normalized(PageStatus status, PageKind kind);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString label() const;
    // The AI product manager's role in a phase; empty for other statuses.
    QString pmRole() const;
    // What ends a phase; empty for launched and every other status.
    QString exitCriteria() const;
    Tint color() const;
    bool isPhase() const { return m_value <= launched; }
    // Research and discovery: a spec in these phases is an idea.
    bool isIdea() const { return m_value == research || m_value == discovery; }
    int order() const { return int(m_value); }

    friend constexpr bool operator==(PageStatus a, PageStatus b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(PageStatus a, Value b) { return a.m_value == b; }

private:
    Value m_value = draft;
};

inline size_t qHash(PageStatus status, size_t seed = 0) noexcept
{
    return ::qHash(int(PageStatus::Value(status)), seed);
}

} // namespace tavorn

// PageKind's statuses need PageStatus complete; this order lets either header
// be included first.
#include "model/PageKind.h"
