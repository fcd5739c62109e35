#pragma once

#include <QString>
#include <QUrl>

namespace tavorn {

using namespace Qt::StringLiterals;

class Configuration;

// Where the Anthropic API is: its base address, ending in "v1/". The key goes
// with every request, so a release build always talks to Anthropic's own
// https address; only a test build may take another one from the
// configuration, and only on this machine (the stand-in).
struct AnthropicAPI
{
    QUrl base{u"https://api.anthropic.com/v1/"_s};
    // Plain http to this machine, for the stand-in.
    bool allowLoopbackHttp = false;
    // The console where people make their keys, and how a key begins.
    QUrl console{u"https://console.anthropic.com/"_s};
    QString keyPrefix = u"sk-ant-"_s;

    // The console's page of API keys.
    QUrl consoleKeys() const { return console.resolved(QUrl(u"settings/keys"_s)); }

    static AnthropicAPI configured(const Configuration &configuration, bool testBuild);
    // Of this process's configuration and build.
    static AnthropicAPI main();
    // A test's own server: `base` as given, plain http to this machine allowed.
    static AnthropicAPI at(const QUrl &base);

    friend bool operator==(const AnthropicAPI &, const AnthropicAPI &) = default;
};

} // namespace tavorn
