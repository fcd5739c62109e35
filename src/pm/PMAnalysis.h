#pragma once

#include "platform/RawEnum.h"

#include <QString>

namespace tavorn {

namespace PMAnalysisCases {
enum Value { specAudit, docsVsCode, nextRelease, roadmap, metrics, risks, security, weekly };
}

// The eight analyses of a product that leave a report.
class PMAnalysis final : public RawEnum<PMAnalysis, PMAnalysisCases::Value>
{
public:
    using enum PMAnalysisCases::Value;
    using RawEnum::RawEnum;
    static constexpr RawCase<Value> cases[] = {
        {specAudit, u"specAudit"}, {docsVsCode, u"docsVsCode"}, {nextRelease, u"nextRelease"}, {roadmap, u"roadmap"},
        {metrics, u"metrics"},     {risks, u"risks"},           {security, u"security"},       {weekly, u"weekly"},
    };

    QString id() const { return rawValue(); }
    QString title() const;
    QString detail() const;
    // The symbol's name in the app's symbol set.
    QString icon() const;
    // What the analysis asks of the AI, one line; four of them name the guide
    // they ask for after `date`, the day's text in the user's words.
    QString task(const QString &date) const;
};

} // namespace tavorn
