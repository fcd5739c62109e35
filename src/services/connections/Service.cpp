#include "services/connections/Service.h"

namespace tavorn {

namespace {

const char *const rawValues[] = {"github",   "vercel", "expo",       "appstore", "googleplay", "supabase",
                                 "posthog",  "stripe", "revenuecat", "polar",    "figma"};

} // namespace

QString Service::rawValue() const
{
    return QString::fromLatin1(rawValues[m_value]);
}

std::optional<Service> Service::fromRawValue(const QString &text)
{
    for (const Service service : allCases()) {
        if (service.rawValue() == text)
            return service;
    }
    return std::nullopt;
}

QList<Service> Service::allCases()
{
    QList<Service> all;
    for (int value = github; value <= figma; ++value)
        all.append(Value(value));
    return all;
}

} // namespace tavorn
