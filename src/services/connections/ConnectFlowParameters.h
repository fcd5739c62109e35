#pragma once

#include "model/Service.h"
#include "services/connections/ConnectFlowChoice.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace tavorn {

// What a service's section tells the connection flow: the texts that
// differ, the account connected on this machine, what the product is
// linked to now, and the actions behind each control. The section gives new
// parameters whenever what it reads changes (an account connected or
// forgotten, a link made or removed); every action throws its failure with
// a Spanish text, which the flow shows as it is.
struct ConnectFlowParameters
{
    // A hint under the list, with a link to a web page.
    struct MissingHint
    {
        QString text;
        QString link;
        QUrl url;
    };
    using Action = std::function<QCoro::Task<void>()>;
    using TextAction = std::function<QCoro::Task<void>(QString)>;
    // Makes a view the flow shows; the flow keeps it while it stays shown.
    using ViewFactory = std::function<QWidget *()>;

    Service service = Service::github;
    // The account of this machine as the section shows it; nothing when none.
    std::optional<QString> account;
    // The second step is open without an account.
    bool accountOptional = false;
    // The service's page where a token is made.
    QUrl tokenURL;
    QString tokenHint;
    // A one-click sign-in, shown first in the first step.
    Action oneClick;
    // Checks and stores a pasted token, given as typed.
    TextAction connectAccount;
    std::function<void()> disconnectAccount;
    // What the second step picks, with its article: "el repositorio".
    QString thing;
    std::function<QCoro::Task<QList<ConnectFlowChoice>>()> load;
    // Links a typed name, given as typed; the second step shows a field.
    TextAction manual;
    QString manualPlaceholder;
    // The name of what the product is linked to; nothing while not linked.
    std::optional<QString> connected;
    std::optional<QUrl> connectedLink;
    Action disconnectProduct;
    // Drawn under the connected box.
    ViewFactory connectedExtra;
    // Replaces the token entry while no account is connected.
    ViewFactory accountForm;
    // An empty list says nothing: the typed name is the only way.
    bool manualOnly = false;
    std::optional<MissingHint> missingHint;
};

} // namespace tavorn
