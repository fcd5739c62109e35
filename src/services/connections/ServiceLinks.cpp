/*
 * Answers two questions about a product and a service: what the product is linked to, and whether
 * it is linked at all. Both functions switch over the same services and read the product's own
 * fields, except for the metrics services, whose target is looked up in the user defaults under
 * the product's id. Neither keeps any state, so an answer is only as fresh as the arguments.
 */
#include "services/connections/ServiceLinks.h"

#include "services/metrics/MetricsConnection.h"

using namespace Qt::StringLiterals;

namespace tavorn {

std::optional<QString> serviceTarget(Service service, const Product &product, const UserDefaults &defaults)
{
    switch (Service::Value(service)) {
    case Service::github:
        return product.githubRepo;
    case Service::vercel:
        return product.vercelProjectName;
    case Service::expo:
        return product.expoAppName;
    case Service::appstore:
        return product.appStoreAppName;
    case Service::googleplay:
        return product.playPackage;
    case Service::supabase:
        return product.supabaseProjectName;
    case Service::figma: {
        // No files gives nullopt and not an empty string, in step with isServiceConnected(). Files
        // named "Home" and "Icons" give "Home, Icons".
        if (product.figmaFiles.isEmpty())
            return std::nullopt;
        QStringList names;
        for (const FigmaFileRef &file : product.figmaFiles)
            names.append(file.name);
        return names.join(u", "_s);
    }
    case Service::posthog:
    case Service::stripe:
    case Service::revenuecat:
    case Service::polar:
        return MetricsConnection::target(defaults, service, product.id);
    }
    return std::nullopt;
}

bool isServiceConnected(Service service, const Product &product, const UserDefaults &defaults)
{
    // Vercel, Expo, App Store and Supabase are tested by their ID or ref, the others by the same
    // data that serviceTarget() reads. Change a case here together with its twin there.
    switch (Service::Value(service)) {
    case Service::github:
        return product.githubRepo.has_value();
    case Service::vercel:
        return product.vercelProjectID.has_value();
    case Service::expo:
        return product.expoAppID.has_value();
    case Service::appstore:
        return product.appStoreAppID.has_value();
    case Service::googleplay:
        return product.playPackage.has_value();
    case Service::supabase:
        return product.supabaseProjectRef.has_value();
    case Service::figma:
        return !product.figmaFiles.isEmpty();
    case Service::posthog:
    case Service::stripe:
    case Service::revenuecat:
    case Service::polar:
        return MetricsConnection::target(defaults, service, product.id).has_value();
    }
    return false;
}

} // namespace tavorn
