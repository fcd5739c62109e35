/*
 * Picks the widget that connects a given service and hands it back, owned by the parent it was
 * given. GitHub, Figma and the metrics services have widget classes of their own; the hosting and
 * store services share ConnectSection and differ only in the parameter builder passed to it. A
 * service without a case gets a placeholder text.
 */
#include "services/connections/ServiceSections.h"

#include "app/AppState.h"
#include "design/FigmaSection.h"
#include "services/connections/ConnectSection.h"
#include "services/connections/GitHubSection.h"
#include "services/connections/HostingSections.h"
#include "services/connections/StoreSections.h"
#include "services/metrics/MetricsSection.h"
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

QWidget *ServiceSections::make(AppState &state, Service service, QWidget *parent)
{
    // There is no default branch, so a compiler that checks enum switches can point out a service
    // added without a section.
    switch (service) {
    case Service::github:
        return new GitHubSection(state, parent);
    case Service::vercel:
        // The builder function itself is passed, not its result: the parameters come into being
        // when ConnectSection calls it.
        return new ConnectSection(state, HostingSections::vercel, parent);
    case Service::expo:
        return new ConnectSection(state, HostingSections::expo, parent);
    case Service::appstore:
        return new ConnectSection(state, StoreSections::appStore, parent);
    case Service::googleplay:
        return new ConnectSection(state, StoreSections::googlePlay, parent);
    case Service::supabase:
        return new ConnectSection(state, HostingSections::supabase, parent);
    case Service::posthog:
    case Service::stripe:
    case Service::revenuecat:
    case Service::polar:
        return new MetricsSection(state, service, parent);
    case Service::figma:
        return new FigmaSection(state, parent);
    }
    return placeholder(service, parent);
}

} // namespace tavorn
