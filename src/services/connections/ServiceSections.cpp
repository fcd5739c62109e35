#include "services/connections/ServiceSections.h"

#include "app/AppState.h"
#include "ui/style/PlaceholderView.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A section that is not here yet.
QWidget *placeholder(Service service, QWidget *parent)
{
    auto *view = new PlaceholderView(
        service.name(), u"Aquí irán los pasos para conectar %1 a este producto."_s.arg(service.name()), false, parent);
    view->setMinimumHeight(90);
    return view;
}

} // namespace

QWidget *ServiceSections::make(AppState &, Service service, QWidget *parent)
{
    switch (service) {
    case Service::github:
    case Service::vercel:
    case Service::expo:
    case Service::appstore:
    case Service::googleplay:
    case Service::supabase:
    case Service::posthog:
    case Service::stripe:
    case Service::revenuecat:
    case Service::polar:
    case Service::figma:
        return placeholder(service, parent);
    }
    return placeholder(service, parent);
}

} // namespace tavorn
