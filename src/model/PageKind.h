#pragma once

#include "model/PageStatus.h"
#include "model/Tint.h"
#include "platform/RawEnum.h"

#include <QList>
#include <QString>

namespace tavorn {

namespace PageKindCases {
enum Value { spec, decision, changelog, doc };
} // namespace PageKindCases

// What a page is for. Stored as its raw string ("spec", "decision",
// "changelog", "doc") in the local cache and in backend rows.
class PageKind final : public RawEnum<PageKind, PageKindCases::Value>
{
public:
    using enum PageKindCases::Value;
    static constexpr RawCase<Value> cases[] = {
        {spec, u"spec"},
        {decision, u"decision"},
        {changelog, u"changelog"},
        {doc, u"doc"},
    };

    // A default-made kind is doc, the kind of a page stored without one.
    constexpr PageKind() : RawEnum(doc) { }
    using RawEnum::RawEnum;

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
};

} // namespace tavorn
