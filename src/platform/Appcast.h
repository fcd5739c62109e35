#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

// One release in an update feed (an RSS "appcast"): each <item> carries the
// version in sparkle:version / sparkle:shortVersionString (as attributes of
// its <enclosure> or as elements) and the page to download it from in <link>
// (or the enclosure's url).
struct AppcastItem
{
    QString version; // the build version, compared
    QString displayVersion; // what people see ("0.1.6")
    QUrl downloadPage;
    QString title;

    bool operator==(const AppcastItem &) const = default;
};

namespace Appcast {

// The newest item of the feed, or nothing for a feed without a usable item.
// Unreadable XML gives nothing too.
[[nodiscard]] std::optional<AppcastItem> newest(const QByteArray &xml);

// Dotted versions compared part by part as numbers ("0.1.10" > "0.1.9");
// negative, zero, positive.
int compareVersions(const QString &a, const QString &b);

} // namespace Appcast

} // namespace tavorn
