#pragma once

// The state a board or window benchmark draws: a signed-in user's store on
// this machine, without a backend, with the user's one product selected; a
// manual clock, the settings in the benchmark's home and a keychain in
// memory.
#include "BenchHome.h"

#include "app/AppState.h"
#include "model/Product.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QUuid>

namespace tavorn::bench {

// "Producto" (slug "producto", icon 🚀) in the user's own workspace.
Product benchProduct(const QUuid &userID);

class BenchState
{
public:
    // Opens the user's store (filled before, or empty) and makes sure it
    // holds `product`.
    BenchState(const BenchHome &home, const QDateTime &now, const QUuid &userID, const Product &product);

    ManualClock clock;
    UserDefaults defaults;
    MemoryKeychain keychain;
    AppState state;
};

} // namespace tavorn::bench
