#pragma once

#include "model/Service.h"

#include <QImage>
#include <QString>

#include <array>
#include <optional>

namespace tavorn {

using ServiceLogos = std::array<std::optional<QImage>, Service::count>;

// The logo bundled under ":/ServiceIcons", read once per process; a miss is
// remembered as well as a hit.
std::optional<QImage> serviceLogo(Service service);
// The logos of a folder: for each service the first of <raw>.pdf, <raw>.png
// and <raw>.svg that exists; a file that does not load as an image gives
// none, and the other names are not tried.
ServiceLogos loadServiceLogos(const QString &folder);

} // namespace tavorn
