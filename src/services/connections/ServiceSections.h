#pragma once

#include "model/Service.h"

class QWidget;

namespace tavorn {

class AppState;

// The part of a service's connection sheet that does the connecting: one
// section per service, or the metrics form of a metrics service.
namespace ServiceSections {

QWidget *make(AppState &state, Service service, QWidget *parent);

} // namespace ServiceSections

} // namespace tavorn
