/*
 * Turns a connection flow's parameters and state into the plain values its widgets show. The
 * result depends on the two arguments alone and nothing is kept between calls. Values for the
 * steps and for the connected view are both filled in each time; connectedView tells which of the
 * two applies.
 */
#include "services/connections/ConnectFlowFace.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Spaces and tabs only: a line break counts as typed text.
bool blankOnLine(const QString &text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

} // namespace

ConnectFlowFace ConnectFlowFace::of(const ConnectFlowParameters &parameters, const ConnectFlowState &state)
{
    ConnectFlowFace face;
    const bool hasAccount = parameters.account.has_value();
    // While changing is set, a linked product shows the steps again, and its link stays in place
    // meanwhile.
    face.connectedView = parameters.connected.has_value() && !state.changing;

    face.accountTitle = parameters.accountOptional ? u"Tu cuenta (opcional)"_s : u"Conecta tu cuenta"_s;
    face.accountDone = hasAccount;
    // An account wins over a form and a form over the token entry, so the one-click button can
    // only appear beside the token entry.
    face.accountStep = hasAccount ? AccountStep::account
        : parameters.accountForm  ? AccountStep::form
                                  : AccountStep::token;
    face.oneClick = face.accountStep == AccountStep::token && bool(parameters.oneClick);
    face.pickTitle = u"Elige "_s + parameters.thing;
    face.pickEnabled = hasAccount || parameters.accountOptional;
    // Loading comes first because reload() keeps the previous choices until the new answer
    // arrives. Without an account, and with no choices, the part stays at nothing.
    if (state.loading)
        face.list = ListPart::loading;
    else if (!state.choices.isEmpty())
        face.list = ListPart::rows;
    else if (hasAccount && !parameters.manualOnly)
        face.list = ListPart::emptyLine;
    face.emptyLine = u"No encuentro "_s + parameters.thing + u" en esta cuenta."_s;
    face.hint = parameters.missingHint.has_value() && hasAccount;
    face.manualRow = bool(parameters.manual);
    face.tokenButtonEnabled = !state.token.isEmpty() && !state.working;
    // Two spaces keep the button off; a name with spaces around it turns it on.
    face.manualButtonEnabled = !blankOnLine(state.manualText) && !state.working;
    face.rowsEnabled = !state.working;

    face.accountLineDisconnects = hasAccount;
    face.accountLineSymbol = hasAccount ? u"person.crop.circle"_s : u"person.crop.circle.badge.exclamationmark"_s;
    if (hasAccount)
        face.accountLine = u"Cuenta de este ordenador: "_s + *parameters.account;
    else if (parameters.accountOptional)
        face.accountLine = u"Sin cuenta en este ordenador (vale para repositorios públicos)."_s;
    else
        face.accountLine = u"Falta conectar tu cuenta en este ordenador para ver los datos."_s;
    face.accountLineWarns = !hasAccount && !parameters.accountOptional;

    face.error = state.error;
    return face;
}

} // namespace tavorn
