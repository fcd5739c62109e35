#pragma once

#include <QUrl>

#include <chrono>

namespace tavorn {

using namespace Qt::StringLiterals;

class Configuration;

// Where the metrics services and their web pages are. A release build
// always uses the services' own https addresses; a test build takes the APIs
// from the configuration (TavornPostHogEUURL, TavornPostHogUSURL,
// TavornStripeAPIURL, TavornRevenueCatAPIURL, TavornPolarAPIURL), so
// tavorn-services on this machine can play them. The PostHog key goes only
// to one of the two PostHog addresses.
struct MetricsEndpoints
{
    QUrl postHogEU{u"https://eu.posthog.com"_s};
    QUrl postHogUS{u"https://us.posthog.com"_s};
    QUrl stripe{u"https://api.stripe.com"_s};
    QUrl revenueCat{u"https://api.revenuecat.com"_s};
    QUrl polar{u"https://api.polar.sh"_s};
    // The web pages where keys are made.
    QUrl stripeDashboard{u"https://dashboard.stripe.com"_s};
    QUrl revenueCatDashboard{u"https://app.revenuecat.com"_s};
    QUrl polarWeb{u"https://polar.sh"_s};
    // Plain http to this machine, for the stand-in of a test build.
    bool allowLoopbackHttp = false;
    // How long a request may go unanswered.
    std::chrono::milliseconds requestTimeLimit = std::chrono::seconds(20);

    // Whether `host` (as a connection stores it) is one of the two PostHog
    // addresses.
    bool isPostHogHost(const QString &host) const;

    static MetricsEndpoints configured(const Configuration &configuration, bool testBuild);
    // Of this process's configuration and build.
    static MetricsEndpoints main();
};

} // namespace tavorn
