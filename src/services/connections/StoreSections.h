#pragma once

#include "services/connections/ConnectFlowParameters.h"

#include <QString>
#include <QUrl>

namespace tavorn {

class AppState;

// What the App Store and Google Play sections tell the connection flow: a
// form of their own in place of the token entry (the .p8 key, the service
// account's JSON file), then the key's apps or a typed package. The actions
// capture the product selected when the parameters were made.
namespace StoreSections {

ConnectFlowParameters appStore(AppState &state);
ConnectFlowParameters googlePlay(AppState &state);

// The store page of a package, built from the package as stored.
QUrl playStoreURL(const QString &package);

} // namespace StoreSections

} // namespace tavorn
