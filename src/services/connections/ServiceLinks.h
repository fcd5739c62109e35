#pragma once

#include "model/Product.h"
#include "model/Service.h"

#include <QString>

#include <optional>

namespace tavorn {

class UserDefaults;

// What the product is linked to for the service, as the name the user
// recognises. The metrics services are linked on this machine only, in its
// settings.
std::optional<QString> serviceTarget(Service service, const Product &product, const UserDefaults &defaults);
// Whether the product is linked. The link test reads the identifier where
// serviceTarget() shows a name: a project linked without its name is linked,
// with no target.
bool isServiceConnected(Service service, const Product &product, const UserDefaults &defaults);

} // namespace tavorn
