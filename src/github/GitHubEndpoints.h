#pragma once

#include <QUrl>

namespace tavorn {

using namespace Qt::StringLiterals;

class Configuration;

// Where GitHub is: the REST API and the web site (device-flow sign-in,
// repository addresses). A release build always uses GitHub's own addresses;
// a test build takes them from the configuration, loopback included.
struct GitHubEndpoints
{
    QUrl api{u"https://api.github.com"_s};
    QUrl web{u"https://github.com"_s};
    // Plain http to this machine, for the stand-in of a test build.
    bool allowLoopbackHttp = false;

    static GitHubEndpoints configured(const Configuration &configuration, bool testBuild);
    // Of this process's configuration and build.
    static GitHubEndpoints main();

    // The web site's host name ("github.com").
    QString webHost() const { return web.host(); }
};

} // namespace tavorn
