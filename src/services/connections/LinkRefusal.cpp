/*
 * Guards and rewords the saving of a product's link: checkWritable() tests what can be known
 * before the write, and rethrow() handles what the write itself throws.
 */
#include "services/connections/LinkRefusal.h"

#include "app/AppState.h"
#include "app/NeedingConnection.h"
#include "backend/LocalStore.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

void LinkRefusal::checkWritable(const AppState &state, const QUuid &productID)
{
    if (!state.client())
        throw SupabaseError::notConfigured();
    if (!state.store())
        throw SupabaseError::notSignedIn();
    // The store may be read only after the test above, as it is null with nobody signed in.
    const QList<Product> &products = state.store()->products();
    if (std::none_of(products.cbegin(), products.cend(), [&](const Product &p) { return p.id == productID; }))
        throw Error(u"Ese producto ya no está en este ordenador."_s);
}

void LinkRefusal::rethrow(const std::exception &error, const QString &service)
{
    if (isOffline(error))
        throw offlineError(u"Conectar %1 al producto"_s.arg(service));
    if (const auto *refusal = dynamic_cast<const SupabaseError *>(&error);
        refusal && refusal->kind() == SupabaseError::Case::http) {
        // Only the text is replaced; status and code are carried over, so a caller can still tell
        // a 403 from a 500.
        throw SupabaseError::http(
            refusal->status(), refusal->code(),
            u"El servidor no ha guardado la conexión con %1 (error %2). Vuelve a intentarlo."_s.arg(service).arg(
                refusal->status()));
    }
    throw;
}

} // namespace tavorn
