#pragma once

#include "model/Service.h"

#include <QWidget>

namespace tavorn {

// The head of a service's screen: the service's 44-pt icon beside its name
// as the screen's title (named "title"), over `subtitle`, which it adopts.
QWidget *serviceScreenHeader(Service service, QWidget *subtitle, QWidget *parent = nullptr);

} // namespace tavorn
