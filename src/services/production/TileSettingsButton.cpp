/*
 * Builds a tile's settings button from the name of its source. The name is matched exactly, case
 * included, against the services' names, and a click hands the service found to the app's sheet
 * requests.
 */
#include "services/production/TileSettingsButton.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

std::optional<Service> TileSettingsButton::serviceNamed(const QString &source)
{
    for (const Service service : Service::allCases()) {
        if (service.name() == source)
            return service;
    }
    return std::nullopt;
}

StyledButton *TileSettingsButton::make(AppState &state, const QString &source, QWidget *parent)
{
    const std::optional<Service> service = serviceNamed(source);
    // A source that is no service gets no button, so callers must check for null.
    if (!service)
        return nullptr;
    auto *button = new StyledButton(LinkButtonStyle(), QString(), parent);
    button->setObjectName(u"tileSettings"_s);
    button->setFixedSize(18, 14);
    auto *layout = Box::row(button);
    layout->addWidget(new SymbolView(u"ellipsis"_s, 11, Theme::textFaint, button), 0, Qt::AlignCenter);
    const QString help = u"Ajustes de "_s + service->name();
    button->setToolTip(help);
    button->setAccessibleName(help);
    // Copied into the lambda, since `service` ends with this call while the button lives on.
    const Service chosen = *service;
    QObject::connect(button, &QAbstractButton::clicked, &state,
                     [&state, chosen] { state.sheets().setConnecting(chosen); });
    return button;
}

} // namespace tavorn
