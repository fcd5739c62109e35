/*
 * Merges a new reading of the services with the one before, so that a failed read need not wipe
 * out what was known. keepingKnown() runs keep() once per service on a copy, and `unreachable`
 * remembers when each kept state was really read. readAt() and errorOf() then answer for a single
 * service.
 */
#include "services/production/ProductionSnapshot.h"

namespace tavorn {

namespace {

template <typename State>
void keep(ProductionSnapshot &fresh, const ProductionSnapshot &previous, Service service, bool stopped,
          std::optional<State> ProductionSnapshot::*state, std::optional<QString> ProductionSnapshot::*error)
{
    // A service read without error keeps its fresh state, whatever came before.
    if (!(fresh.*error))
        return;
    const bool knewSomething = (previous.*state).has_value() || (previous.*error).has_value();
    if (stopped && knewSomething) {
        // State, error and time go back together, so an earlier failure also stays as it was.
        fresh.*state = previous.*state;
        fresh.*error = previous.*error;
        if (const auto since = previous.unreachable.constFind(service); since != previous.unreachable.cend())
            fresh.unreachable.insert(service, *since);
        return;
    }
    // Any other error stays visible, without the old state; so does being offline when there is no
    // earlier state to show.
    if (*(fresh.*error) != ProductionSnapshot::offline || !(previous.*state))
        return;
    fresh.*state = previous.*state;
    fresh.*error = std::nullopt;
    // readAt() hands on the first time. Read at 10:00 and offline at 10:05 and 10:10, the service
    // still says 10:00, because the second merge finds the time stored by the first.
    fresh.unreachable.insert(service, previous.readAt(service));
}

} // namespace

QDateTime ProductionSnapshot::readAt(Service service) const
{
    return unreachable.value(service, fetchedAt);
}

std::optional<QString> ProductionSnapshot::errorOf(Service service) const
{
    switch (service) {
    case Service::github:
        return gitHubError;
    case Service::vercel:
        return vercelError;
    case Service::expo:
        return expoError;
    case Service::supabase:
        return supabaseError;
    case Service::appstore:
        return appStoreError;
    case Service::googleplay:
        return playError;
    default:
        return std::nullopt;
    }
}

ProductionSnapshot ProductionSnapshot::keepingKnown(const ProductionSnapshot &previous, bool stopped) const
{
    ProductionSnapshot kept = *this;
    keep(kept, previous, Service::github, stopped, &ProductionSnapshot::gitHub, &ProductionSnapshot::gitHubError);
    keep(kept, previous, Service::vercel, stopped, &ProductionSnapshot::vercel, &ProductionSnapshot::vercelError);
    keep(kept, previous, Service::expo, stopped, &ProductionSnapshot::expo, &ProductionSnapshot::expoError);
    keep(kept, previous, Service::supabase, stopped, &ProductionSnapshot::supabase, &ProductionSnapshot::supabaseError);
    keep(kept, previous, Service::appstore, stopped, &ProductionSnapshot::appStore, &ProductionSnapshot::appStoreError);
    keep(kept, previous, Service::googleplay, stopped, &ProductionSnapshot::play, &ProductionSnapshot::playError);
    return kept;
}

} // namespace tavorn
