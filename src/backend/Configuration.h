#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// The application's information keys (the backend's address and public key,
// the GitHub client id). Nothing of it is compiled in: the values come from
// ~/.config/Tavorn/config.json, and a non-empty environment variable wins
// over the file (TAVORN_SUPABASE_URL, TAVORN_SUPABASE_ANON_KEY,
// TAVORN_GITHUB_CLIENT_ID, TAVORN_SITE_URL, TAVORN_APPCAST_URL,
// TAVORN_CLAUDE_INSTALL_HOST, TAVORN_GITHUB_API_URL, TAVORN_GITHUB_WEB_URL,
// TAVORN_ANTHROPIC_API_URL).
class Configuration
{
public:
    static inline const QString supabaseURLKey = u"TavornSupabaseURL"_s;
    static inline const QString supabaseAnonKeyKey = u"TavornSupabaseAnonKey"_s;
    static inline const QString gitHubClientIDKey = u"TavornGitHubClientID"_s;
    // The address of the product's web site, whose page /entrar receives
    // browser and magic-link sign-ins outside a test build.
    static inline const QString siteURLKey = u"TavornSiteURL"_s;
    // The feed of released versions that the updater checks (https).
    static inline const QString appcastURLKey = u"TavornAppcastURL"_s;
    // The host serving Claude Code's install script at /install.sh over
    // https; only a test build may name this machine.
    static inline const QString claudeInstallHostKey = u"TavornClaudeInstallHost"_s;
    // GitHub's REST API and web site; only a test build takes them.
    static inline const QString gitHubAPIURLKey = u"TavornGitHubAPIURL"_s;
    static inline const QString gitHubWebURLKey = u"TavornGitHubWebURL"_s;
    // The Anthropic API's base address; only a test build takes it, and only
    // on this machine.
    static inline const QString anthropicAPIURLKey = u"TavornAnthropicAPIURL"_s;

    Configuration() = default;
    explicit Configuration(QJsonObject values) : m_values(std::move(values)) { }

    // The configuration of this process, read once on first use.
    static const Configuration &main();

    // The file's keys overlaid with the environment's variables. A missing
    // file counts as empty; an unreadable one too, with a line on stderr.
    static Configuration read(const QString &filePath);
    static QString filePath();

    // Undefined when the key is absent.
    QJsonValue value(const QString &key) const { return m_values.value(key); }
    // The value when it is text, else nothing.
    std::optional<QString> string(const QString &key) const;
    // The value when it is an http or https address with a host, else nothing.
    std::optional<QUrl> webAddress(const QString &key) const;
    // That address, or `fallback` when the key holds none.
    QUrl webAddressOr(const QString &key, const QUrl &fallback) const { return webAddress(key).value_or(fallback); }

private:
    QJsonObject m_values;
};

} // namespace tavorn
