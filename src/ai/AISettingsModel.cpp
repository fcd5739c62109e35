/*
 * Derives the texts and enabled states of the AI settings from values passed in, keeping no state
 * of its own. `claudeReady` is the shared test of a usable sign-in: `engine` builds on it, and
 * `canReviewNow` takes its result as an argument.
 */
#include "ai/AISettingsModel.h"

#include "ai/Money.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tavorn::AISettingsModel {

bool claudeReady(const std::optional<ClaudeCode::Status> &status)
{
    return status && status->loggedIn;
}

namespace {

QString subtitle(const std::optional<ClaudeCode::Status> &status, bool ready)
{
    if (!status)
        return {};
    // Only the known parts are collected before joining, so a missing email leaves no stray
    // separator. The sign-in method appears only when ready.
    QStringList items;
    if (status->version)
        items << *status->version;
    if (status->email)
        items << *status->email;
    if (ready && status->authMethod) {
        items << (*status->authMethod == ClaudeCode::subscriptionAuthMethod ? u"tu suscripción de Claude"_s
                                                                            : *status->authMethod);
    }
    return items.join(u" · "_s);
}

} // namespace

Engine engine(const std::optional<ClaudeCode::Status> &status, const std::optional<QString> &connecting,
              const std::optional<QString> &connectError)
{
    Engine engine;
    engine.ready = claudeReady(status);
    const bool installed = status && status->path;
    // The dot separates a status not yet read from one that was read without a sign-in.
    engine.dot = engine.ready ? Engine::Dot::ready : status ? Engine::Dot::notReady : Engine::Dot::unchecked;
    engine.title = engine.ready ? u"Claude Code · conectado"_s
        : installed             ? u"Claude Code sin sesión"_s
                                : u"Claude Code no está instalado"_s;
    // A connection error replaces the whole subtitle, even when the engine is ready.
    engine.subtitle = connectError ? *connectError : subtitle(status, engine.ready);
    if (engine.ready) {
        engine.button = u"Comprobar"_s;
        engine.buttonTip = u"Vuelve a mirar Claude Code en este ordenador"_s;
        // Leaves `spinner` off and `buttonEnabled` on, their defaults, so a `connecting` text has
        // no effect once ready.
        return engine;
    }
    engine.buttonTip = u"Instala Claude Code si falta y abre el inicio de sesión de Claude en tu navegador"_s;
    engine.spinner = connecting.has_value();
    engine.buttonEnabled = !connecting;
    engine.button = connecting ? *connecting : installed ? u"Entrar con Claude"_s : u"Conectar con Claude"_s;
    return engine;
}

bool canReviewNow(const std::optional<PMJob> &job, bool claudeReady, bool productSelected)
{
    // A job that is present but no longer running doesn't block a new review.
    return !(job && job->running) && claudeReady && productSelected;
}

QString codeFolderLabel(const std::optional<QString> &folder)
{
    if (!folder)
        return u"Elegir la carpeta del código…"_s;
    // `cleanPath` drops a trailing slash, without which `fileName` would be empty: "/src/web/"
    // becomes "/src/web" and gives "web".
    return u"Código: "_s + QFileInfo(QDir::cleanPath(*folder)).fileName();
}

QString keyLine(const QString &hint, double monthSpent, double monthlyCap)
{
    return u"Clave "_s + hint + u" · este mes "_s + money(monthSpent) + u" de "_s + money(monthlyCap);
}

} // namespace tavorn::AISettingsModel
