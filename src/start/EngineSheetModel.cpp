/*
 * Turns the engine's status, connection text, error and downloaded MB into all that the sheet
 * shows, as a pure function with no state kept between calls.
 */
#include "start/EngineSheetModel.h"

#include "start/EngineReadiness.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

EngineSheetModel EngineSheetModel::of(const std::optional<ClaudeCode::Status> &status,
                                      const std::optional<QString> &connecting,
                                      const std::optional<QString> &connectError,
                                      const std::optional<int> &downloadedMB)
{
    using namespace EngineReadiness;
    EngineSheetModel model;
    model.installDone = installed(status);
    model.signInDone = ready(status);
    model.showsProgress = installing(connecting);
    if (model.showsProgress) {
        // 159 MB gives 0.5, and 400 MB is held at 1; with no figure yet the bar stays empty.
        model.progress = downloadedMB ? std::clamp(*downloadedMB / fullMB, 0.0, 1.0) : 0.0;
        model.installText
            = downloadedMB ? u"Descargados %1 de unos 320 MB…"_s.arg(*downloadedMB) : u"Empezando la descarga…"_s;
    } else {
        model.installText = u"La herramienta oficial de Anthropic. Se instala sola (unos 320 MB, un par de minutos)."_s;
    }
    model.signInText = signingIn(connecting)
        ? u"Se ha abierto %1 en tu navegador. Entra y vuelve: lo detecto solo."_s.arg(claudeWebHost)
        : u"Se abre %1 en tu navegador. Lo hace Anthropic: Tavorn nunca ve tu cuenta."_s.arg(claudeWebHost);
    model.showsButton = !model.signInDone;
    model.buttonEnabled = !connecting;
    // While connecting, the button is disabled and carries the progress text itself. Otherwise its
    // label depends on whether only the sign-in is left or the install too.
    model.button = connecting ? *connecting : model.installDone ? u"Entrar con Claude"_s : u"Conectar con Claude"_s;
    model.error = connectError;
    return model;
}

} // namespace tavorn
