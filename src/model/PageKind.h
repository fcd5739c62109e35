#pragma once

#include "model/PageStatus.h"
#include "model/Tint.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavorn {

// What a page is for. Stored as its raw string ("spec", "decision",
// "changelog", "doc") in the local cache and in backend rows.
class PageKind final
{
public:
    enum Value { spec, decision, changelog, doc };

    // A default-made kind is doc, the kind of a page stored without one.
    constexpr PageKind() = default;
    constexpr PageKind(Value value) : m_value(value) { }
    constexpr operator Value() const { return m_value; }

    static const QList<PageKind> &allCases();
    // Exact raw values only: "Spec" or "" give nothing.
    static std::optional<PageKind> fromRawValue(QStringView text);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString label() const;
    QString plural() const;
    QString relationTitle() const { return plural(); }
    QString prefix() const;
    QString symbol() const;
    Tint color() const;
    QString purpose() const;
    // The statuses a page of this kind may take, in menu and board order.
    QList<PageStatus> statuses() const;
    // The status of a new page, and of a page whose kind changes.
    PageStatus initialStatus() const;
    // The title a new page starts with; empty when it takes the default.
    QString newTitle() const;
    int sortOrder() const { return int(m_value); }

    friend constexpr bool operator==(PageKind a, PageKind b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(PageKind a, Value b) { return a.m_value == b; }

private:
    Value m_value = doc;
};

inline size_t qHash(PageKind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(PageKind::Value(kind)), seed);
}

} // namespace tavorn
