#pragma once

#include "platform/RawEnum.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>

namespace tavorn {

namespace ServiceCases {
enum Value { github, vercel, expo, appstore, googleplay, supabase, posthog, stripe, revenuecat, polar, figma };
} // namespace ServiceCases

// The outside services a product can be connected to, with what every view
// shows of them. Declaration order is the order of every list and grid of
// services. What a product is linked to for a service is in
// services/connections/ServiceLinks.h, the logos in ServiceLogos.h.
class Service final : public RawEnum<Service, ServiceCases::Value>
{
public:
    using enum ServiceCases::Value;
    static constexpr RawCase<Value> cases[] = {
        {github, u"github"},         {vercel, u"vercel"},     {expo, u"expo"},       {appstore, u"appstore"},
        {googleplay, u"googleplay"}, {supabase, u"supabase"}, {posthog, u"posthog"}, {stripe, u"stripe"},
        {revenuecat, u"revenuecat"}, {polar, u"polar"},       {figma, u"figma"},
    };
    static constexpr int count = int(std::size(cases));

    using RawEnum::RawEnum;

    // Every service but figma, in declaration order: what watches a product
    // in production.
    static QList<Service> production();
    bool isDesign() const { return m_value == figma; }
    bool isMetrics() const;
    bool isPayments() const;

    QString id() const { return rawValue(); }
    QString name() const;
    // What the service shows of a product, items joined by " · ".
    QString shows() const;
    QString purpose() const;
    // The symbol drawn on the brand colour when there is no logo.
    QString icon() const;
    QColor tint() const;
    QColor glyph() const;
};

} // namespace tavorn
