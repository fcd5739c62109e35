#pragma once

#include <QString>
#include <QUuid>

#include <exception>

namespace tavorn {

class AppState;

// The failures of writing a product's link to a service. The connection
// flow closes its sheet as linked when a link action returns, so every way
// of not linking throws one of these Spanish sentences.
namespace LinkRefusal {

// Throws when the link cannot be written at all: no backend, nobody signed
// in, or the product no longer in the local store.
void checkWritable(const AppState &state, const QUuid &productID);

// Rethrows the backend's failure to write `service`'s link in Spanish
// whatever the backend said (its own message may be in another language);
// other failures pass unchanged.
[[noreturn]] void rethrow(const std::exception &error, const QString &service);

} // namespace LinkRefusal

} // namespace tavorn
