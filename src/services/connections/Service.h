#pragma once

#include "model/Product.h"
#include "platform/RawEnum.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tavorn {

class UserDefaults;

namespace ServiceCases {
enum Value { github, vercel, expo, appstore, googleplay, supabase, posthog, stripe, revenuecat, polar, figma };
} // namespace ServiceCases

// The outside services a product can be connected to, with what every view
// shows of them and the two questions asked of a product: what is it linked
// to for the service, and is it linked at all. Declaration order is the
// order of every list and grid of services.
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
    using Logos = std::array<std::optional<QImage>, count>;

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

    // The logo bundled under ":/ServiceIcons", read once per process; a miss
    // is remembered as well as a hit.
    std::optional<QImage> logo() const;
    // The logos of a folder: for each service the first of <raw>.pdf,
    // <raw>.png and <raw>.svg that exists; a file that does not load as an
    // image gives none, and the other names are not tried.
    static Logos loadLogos(const QString &folder);

    // What the product is linked to, as the name the user recognises. The
    // metrics services are linked on this machine only, in its settings.
    std::optional<QString> target(const Product &product, const UserDefaults &defaults) const;
    // Whether the product is linked. The link test reads the identifier
    // where target() shows a name: a project linked without its name is
    // linked, with no target.
    bool isConnected(const Product &product, const UserDefaults &defaults) const;
};

} // namespace tavorn
