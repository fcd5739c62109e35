#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

namespace tavorn {

class AppState;

// Where the images of a product's pages may be fetched from as soon as a
// page shows. Pages are written by AIs too, so an image address may be one a
// model was talked into writing, made to carry what the page says to
// someone else's server. Images from Tavorn's own storage (the backend's
// storage path, same scheme, host and port) load at once; those of any other
// host only once the user chose to show that host's images for the product,
// a choice kept in the setting "images.shown.<product id>" (a list of hosts).
namespace PageImageHosts {

bool mayLoad(const AppState &state, const QUuid &productID, const QUrl &url);
void allow(AppState &state, const QUuid &productID, const QString &host);

} // namespace PageImageHosts

} // namespace tavorn
