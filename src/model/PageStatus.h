#pragma once

#include "model/Tint.h"
#include "platform/RawEnum.h"

#include <QList>
#include <QString>

namespace tavorn {

class PageKind;

namespace PageStatusCases {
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
} // namespace PageStatusCases

// Where a page stands. The first six are the phases of a spec; the others
// belong to the other kinds, or are old spec statuses that normalized() maps
// onto phases. Stored as its raw string.
class PageStatus final : public RawEnum<PageStatus, PageStatusCases::Value>
{
public:
    using enum PageStatusCases::Value;
    static constexpr RawCase<Value> cases[] = {
        {research, u"research"}, {discovery, u"discovery"}, {concept_, u"concept"},
        {design, u"design"},     {build, u"build"},         {launched, u"launched"},
        {idea, u"idea"},         {draft, u"draft"},         {review, u"review"},
        {approved, u"approved"}, {done, u"done"},           {proposed, u"proposed"},
        {accepted, u"accepted"}, {rejected, u"rejected"},   {superseded, u"superseded"},
        {ready, u"ready"},       {published, u"published"},
    };

    // A default-made status is draft, the initial status of a doc.
    constexpr PageStatus() : RawEnum(draft) { }
    using RawEnum::RawEnum;

    // The six phases of a spec, in order.
    static const QList<PageStatus> &phases();

    // The status a page of `kind` shows for a stored status: for a spec the
    // old statuses idea, draft, review, approved and done become phases;
    // everything else is returned as it is.
    static PageStatus normalized(PageStatus status, PageKind kind);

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
};

} // namespace tavorn

// PageKind's statuses need PageStatus complete; this order lets either header
// be included first.
#include "model/PageKind.h"
