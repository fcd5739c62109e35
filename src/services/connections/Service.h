#pragma once

#include "model/Product.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// The outside services a product can be connected to.
class Service final
{
public:
    enum Value { github, vercel, expo, appstore, googleplay, supabase, posthog, stripe, revenuecat, polar, figma };

    constexpr Service(Value value) : m_value(value) { }
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    static std::optional<Service> fromRawValue(const QString &text);
    static QList<Service> allCases();
    // Every service but figma, in declaration order.
    static QList<Service> production();
    bool isDesign() const { return m_value == figma; }
    // Whether the product is linked to the service: a repository, project,
    // app or package set on it, or for figma at least one design file.
    // Metrics services are linked per machine, not on the product.
    bool isConnected(const Product &product) const;

    friend constexpr bool operator==(Service a, Service b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(Service a, Value b) { return a.m_value == b; }

private:
    Value m_value;
};

inline size_t qHash(Service service, size_t seed = 0) noexcept
{
    return ::qHash(int(Service::Value(service)), seed);
}

} // namespace tavorn
