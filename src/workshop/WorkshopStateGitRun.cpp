/*
 * Runs one git command in a given folder and returns its trimmed standard output, or throws a
 * BuildError carrying both output streams when the run does not succeed.
 */
#include "workshop/WorkshopState.h"

#include "app/AppState.h"
#include "platform/GitEnvironment.h"
#include "platform/ProcessRun.h"
#include "platform/Text.h"
#include "workshop/BuildError.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QCoro::Task<QString> WorkshopState::git(QString folder, QStringList arguments, std::chrono::milliseconds timeLimit)
{
    ProcessRequest request;
    request.program = GitEnvironment::program();
    request.arguments = QStringList{u"-C"_s, folder} + arguments;
    request.environment = GitEnvironment::unattended();
    request.timeLimit = timeLimit;
    const ProcessResult result = co_await runProcess(std::move(request));
    if (!result.succeeded()) {
        const std::optional<QString> error = strictUtf8(result.standardError);
        // Silence on standard error is kept as an empty message: saveWorkshop reads it, after a
        // quiet diff, as changes being staged. Only undecodable text gets the fallback wording.
        throw BuildError(error ? Text::trimWhitespace(*error) : u"git falló"_s,
                         Text::trimWhitespace(strictUtf8(result.standardOutput).value_or(QString())));
    }
    // Output that is not valid UTF-8 comes back as an empty string, just like no output.
    co_return Text::trimWhitespace(strictUtf8(result.standardOutput).value_or(QString()));
}

} // namespace tavorn
