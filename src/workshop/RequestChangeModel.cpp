/*
 * Decides from the typed text, the running workshop and the Claude Code status which ways of
 * filing a change are open.
 */
#include "workshop/RequestChangeModel.h"

using namespace Qt::StringLiterals;

namespace tavorn {

const QStringList RequestChangeModel::examples
    = {u"El botón de guardar en verde"_s, u"Cambia el texto de bienvenida"_s};

RequestChangeModel RequestChangeModel::of(const QString &text, const std::optional<QUuid> &workshopRunning,
                                          const std::optional<ClaudeCode::Status> &claudeStatus)
{
    RequestChangeModel model;
    model.request = text.trimmed();
    const bool filled = !model.request.isEmpty();
    const bool signedIn = claudeStatus && claudeStatus->loggedIn;
    // Spaces alone count as empty. With "Botón verde" typed and a workshop running, only the
    // backlog is open; building now also needs a signed-in Claude Code.
    model.canDoNow = filled && !workshopRunning && signedIn;
    model.doNowHelp = signedIn ? u"La tarjeta va a Construcción y Tavorn se pone ya, en una rama aparte"_s
                               : u"Necesito Claude Code con tu sesión iniciada en este ordenador"_s;
    model.canAddToBacklog = filled;
    return model;
}

} // namespace tavorn
