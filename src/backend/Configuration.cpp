/*
 * Builds the table of settings by reading a JSON file and then laying environment variables over
 * it. The process-wide instance keeps its first result, so later changes to the file or the
 * environment do not show in it. Lookups report a value of the wrong type or form as absent rather
 * than failing.
 */
#include "backend/Configuration.h"

#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

struct EnvironmentKey
{
    const char *variable;
    // A reference is enough because the keys it is bound to are static members that outlive the
    // table.
    const QString &key;
};

QJsonObject readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Tavorn: no se pudo leer %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // This also catches a parse error, which leaves a null document, and valid JSON of another
    // kind such as an array. Both count as an empty configuration, so the environment can still
    // supply values.
    if (!document.isObject()) {
        std::fprintf(stderr, "Tavorn: no se pudo leer %s: no es un objeto JSON válido\n", qPrintable(path));
        return {};
    }
    return document.object();
}

} // namespace

const Configuration &Configuration::main()
{
    static const Configuration configuration = read(filePath());
    return configuration;
}

QString Configuration::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Tavorn/config.json"_s;
}

Configuration Configuration::read(const QString &filePath)
{
    QJsonObject values = readFile(filePath);
    const EnvironmentKey overrides[] = {
        {"TAVORN_SUPABASE_URL", supabaseURLKey},
        {"TAVORN_SUPABASE_ANON_KEY", supabaseAnonKeyKey},
        {"TAVORN_GITHUB_CLIENT_ID", gitHubClientIDKey},
        {"TAVORN_SITE_URL", siteURLKey},
        {"TAVORN_APPCAST_URL", appcastURLKey},
        {"TAVORN_CLAUDE_INSTALL_HOST", claudeInstallHostKey},
        {"TAVORN_GITHUB_API_URL", gitHubAPIURLKey},
        {"TAVORN_GITHUB_WEB_URL", gitHubWebURLKey},
        {"TAVORN_ANTHROPIC_API_URL", anthropicAPIURLKey},
    };
    for (const auto &entry : overrides) {
        const QString value = qEnvironmentVariable(entry.variable);
        // Unset and empty variables look the same here, and both leave the file's value in place.
        if (!value.isEmpty())
            values.insert(entry.key, value);
    }
    return Configuration(values);
}

std::optional<QString> Configuration::string(const QString &key) const
{
    const QJsonValue found = value(key);
    if (!found.isString())
        return std::nullopt;
    return found.toString();
}

std::optional<QUrl> Configuration::webAddress(const QString &key) const
{
    const std::optional<QString> text = string(key);
    if (!text)
        return std::nullopt;
    const QUrl url(text->trimmed());
    // QUrl keeps the scheme in lower case, so "HTTPS" passes too. A file address fails on its
    // scheme, and an https address without a host fails on the last test.
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace tavorn
