#pragma once

#include "model/Product.h"
#include "platform/RawEnum.h"

#include <QList>

namespace tavorn {

namespace ServiceCases {
enum Value { github, vercel, expo, appstore, googleplay, supabase, posthog, stripe, revenuecat, polar, figma };
} // namespace ServiceCases

// The outside services a product can be connected to.
class Service final : public RawEnum<Service, ServiceCases::Value>
{
public:
    using enum ServiceCases::Value;
    static constexpr RawCase<Value> cases[] = {
        {github, u"github"},         {vercel, u"vercel"},     {expo, u"expo"},       {appstore, u"appstore"},
        {googleplay, u"googleplay"}, {supabase, u"supabase"}, {posthog, u"posthog"}, {stripe, u"stripe"},
        {revenuecat, u"revenuecat"}, {polar, u"polar"},       {figma, u"figma"},
    };

    using RawEnum::RawEnum;

    // Every service but figma, in declaration order.
    static QList<Service> production();
    bool isDesign() const { return m_value == figma; }
    // Whether the product is linked to the service: a repository, project,
    // app or package set on it, or for figma at least one design file.
    // Metrics services are linked per machine, not on the product.
    bool isConnected(const Product &product) const;
};

} // namespace tavorn
