#pragma once

#include <QString>
#include <QUrl>

namespace tavorn {

using namespace Qt::StringLiterals;

class Configuration;

// Where Figma is: the REST API (the client adds "/v1") and the web site whose
// links are pasted and opened. A release build always uses Figma's own https
// addresses; a test build takes them from the configuration
// (TavornFigmaAPIURL, TavornFigmaWebURL), so tavorn-services can play the API,
// and downloads frame images from this machine too.
struct FigmaEndpoints
{
    QUrl api{u"https://api.figma.com"_s};
    QUrl web{u"https://www.figma.com"_s};
    // Plain http to this machine, for the stand-in of a test build.
    bool allowLoopbackHttp = false;

    static FigmaEndpoints configured(const Configuration &configuration, bool testBuild);
    // Of this process's configuration and build.
    static FigmaEndpoints main();

    // The domain a pasted link's host must be or end in: the web host
    // without its "www.".
    QString webDomain() const;
};

} // namespace tavorn
