#pragma once

#include "services/connections/ConnectFlowChoice.h"
#include "services/connections/ConnectFlowParameters.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// The connection flow's own state: the two fields, the last list loaded,
// the busy flags, whether the user asked to change a link, the last error.
struct ConnectFlowState
{
    QString token;
    QString manualText;
    QList<ConnectFlowChoice> choices;
    bool loading = false;
    bool working = false;
    bool changing = false;
    std::optional<QString> error;
};

// What the connection flow shows for its parameters and state: the
// connected view, or the two steps with the parts each one shows.
struct ConnectFlowFace
{
    enum class AccountStep { account, form, token };
    enum class ListPart { loading, rows, emptyLine, nothing };

    bool connectedView = false;

    // The steps.
    QString accountTitle;
    bool accountDone = false;
    AccountStep accountStep = AccountStep::token;
    bool oneClick = false;
    QString pickTitle;
    bool pickEnabled = false;
    ListPart list = ListPart::nothing;
    QString emptyLine;
    bool hint = false;
    bool manualRow = false;
    bool tokenButtonEnabled = false;
    bool manualButtonEnabled = false;
    bool rowsEnabled = true;

    // The connected view's account line.
    QString accountLine;
    QString accountLineSymbol;
    // The line is in the accent colour: the account the data needs is missing.
    bool accountLineWarns = false;
    // "Desconectar cuenta" with an account, "Conectar" without.
    bool accountLineDisconnects = false;

    std::optional<QString> error;

    bool operator==(const ConnectFlowFace &) const = default;

    static ConnectFlowFace of(const ConnectFlowParameters &parameters, const ConnectFlowState &state);
};

} // namespace tavorn
