#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavorn {

struct AppStoreApp
{
    QString id;
    QString name;
    std::optional<QString> bundleID;

    friend bool operator==(const AppStoreApp &, const AppStoreApp &) = default;
};

// One App Store version of an app, with the readings the production views
// show.
struct AppStoreVersion
{
    QString id;
    QString version;
    QString platform; // raw: "IOS", "MAC_OS"…
    QString state; // raw: "READY_FOR_SALE"…
    std::optional<QDateTime> createdAt;

    QString platformName() const;
    bool isLive() const;
    bool isRejected() const;
    bool inReview() const;
    bool waitingForYou() const { return state == u"PENDING_DEVELOPER_RELEASE"; }
    QString stateLabel() const;
    // The label of any raw state.
    static QString stateLabel(const QString &state);
};

struct AppStoreBuild
{
    QString id;
    QString build;
    std::optional<QString> version;
    QString platform;
    QDateTime uploadedAt;
    QString processing;
    bool expired = false;

    QString platformName() const;
    // "1.2 (45)", or "(45)" without a version.
    QString label() const;
    bool failed() const { return processing == u"FAILED" || processing == u"INVALID"; }
    bool processingNow() const { return processing == u"PROCESSING"; }
};

// One read of an app: versions newest first, builds newest upload first.
struct AppStoreState
{
    QString appID;
    QString app;
    QList<AppStoreVersion> versions;
    QList<AppStoreBuild> builds;

    // The versions' platforms: IOS, MAC_OS, TV_OS, VISION_OS, then others.
    QStringList platforms() const;
    std::optional<AppStoreVersion> live(const QString &platform) const;
    std::optional<AppStoreVersion> latest(const QString &platform) const;
    // "iOS", "macOS", "tvOS", "visionOS" (every other value "iOS").
    static QString platformName(const QString &platform);
};

} // namespace tavorn
