#include "services/connections/Service.h"

namespace tavorn {

QList<Service> Service::production()
{
    QList<Service> list = allCases();
    list.removeAll(Service(figma));
    return list;
}

bool Service::isConnected(const Product &product) const
{
    switch (m_value) {
    case github:
        return product.githubRepo.has_value();
    case vercel:
        return product.vercelProjectID.has_value();
    case expo:
        return product.expoAppID.has_value();
    case appstore:
        return product.appStoreAppID.has_value();
    case googleplay:
        return product.playPackage.has_value();
    case supabase:
        return product.supabaseProjectRef.has_value();
    case figma:
        return !product.figmaFiles.isEmpty();
    case posthog:
    case stripe:
    case revenuecat:
    case polar:
        return false;
    }
    return false;
}

} // namespace tavorn
