#pragma once

#include <QUrl>

#include <chrono>

namespace tavorn {

using namespace Qt::StringLiterals;

class Configuration;

// How long a request to one of these services may go unanswered.
inline constexpr std::chrono::milliseconds serviceTimeLimit = std::chrono::seconds(20);

// Where the release and hosting services are. A release build always uses
// the services' own https addresses; a test build takes each from the
// configuration (TavornVercelAPIURL, TavornAppStoreAPIURL, TavornPlayAPIURL,
// TavornGoogleTokenURL, TavornExpoAPIURL, TavornSupabaseManagementURL), so
// tavorn-services on this machine can play them.
struct ServiceEndpoints
{
    QUrl vercel{u"https://api.vercel.com"_s};
    // App Store Connect API version 1; paths are appended after "/v1/".
    QUrl appStore{u"https://api.appstoreconnect.apple.com/v1/"_s};
    // Google Play Developer API's applications; paths follow the last "/".
    QUrl play{u"https://androidpublisher.googleapis.com/androidpublisher/v3/applications/"_s};
    // Google's OAuth 2.0 token endpoint, for accounts without "token_uri".
    QUrl googleToken{u"https://oauth2.googleapis.com/token"_s};
    QUrl expo{u"https://api.expo.dev/graphql"_s};
    QUrl supabase{u"https://api.supabase.com"_s};
    // Plain http to this machine, for the stand-in of a test build.
    bool allowLoopbackHttp = false;
    // How long a production read's request may go unanswered.
    std::chrono::milliseconds requestTimeLimit = serviceTimeLimit;

    static ServiceEndpoints configured(const Configuration &configuration, bool testBuild);
    // Of this process's configuration and build.
    static ServiceEndpoints main();
};

} // namespace tavorn
