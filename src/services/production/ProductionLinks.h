#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

// The web pages the production screen opens. Addresses read from a service
// (a commit's page, a deployment's host, a lint's guide) are outside text:
// they become a link only as an https address with a host, so nothing else
// a service sends can be opened from the screen.
namespace ProductionLinks {

// `text` as an https address with a host; nothing otherwise.
std::optional<QUrl> web(const QString &text);
// "https://<host>" for a bare host name such as a deployment's own address.
std::optional<QUrl> host(const QString &name);

// The repository's page on GitHub.
std::optional<QUrl> gitHubRepo(const QString &repo);
// App Store Connect's page of the app: /apps/<appID>/<section>.
std::optional<QUrl> appStoreConnect(const QString &appID, const QString &section);
// Play Console's list of apps.
QUrl playConsole();
// The app's public page on Google Play.
std::optional<QUrl> playStore(const QString &package);
// The Supabase dashboard's page of a project, with `path` after it.
std::optional<QUrl> supabaseDashboard(const QString &ref, const QString &path = {});

} // namespace ProductionLinks

} // namespace tavorn
