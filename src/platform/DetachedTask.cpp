/*
 * Carries an exception that escaped a detached task to its handler, rethrowing it to recover its
 * type.
 */
#include "platform/DetachedTask.h"

#include "platform/PlatformLog.h"

using namespace Qt::StringLiterals;

namespace tavorn {

FailureHandler logFailure(QString what)
{
    return [what = std::move(what)](const std::exception &error) {
        qCWarning(platformLog, "Tavorn: %s: %s", qUtf8Printable(what), qUtf8Printable(messageOf(error)));
    };
}

namespace detail {

void reportDetachedFailure(const QPointer<QObject> &context, bool hasContext, const FailureHandler &onFailure,
                           std::exception_ptr failure)
{
    // The flag is needed because a null QPointer alone cannot tell a context that was destroyed
    // from one never given.
    if ((hasContext && !context) || !onFailure)
        return;
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception &error) {
        onFailure(error);
    } catch (...) {
        onFailure(Error(u"Ha ocurrido un error inesperado."_s));
    }
}

} // namespace detail

} // namespace tavorn
