/*
 * Guesses which services a product uses from its code folder. It joins the lower-cased text of a
 * fixed list of manifests into one string, searches that for package names, and also checks for
 * telltale files and folders. Nothing is run or parsed, and a missing folder gives the same empty
 * set as a folder without clues.
 */
#include "start/ProjectState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A manifest of 2,000,000 bytes or more is not read.
constexpr qint64 manifestLimit = 1'999'999;

QStringList manifests(const QDir &folder)
{
    QStringList paths{u"package.json"_s,         u"Podfile"_s,          u"Package.swift"_s,  u"app/build.gradle"_s,
                      u"app/build.gradle.kts"_s, u"requirements.txt"_s, u"pyproject.toml"_s, u"app.json"_s,
                      u"app.config.js"_s,        u"app.config.ts"_s};
    // One level of a monorepo: each top-level package's own manifest.
    for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // Plain files are listed here too; a path such as "readme.md/package.json" is simply no
        // regular file, so manifestText() returns nothing for it. Hidden folders are left out by
        // the filter.
        if (entry != u"node_modules"_s)
            paths.append(entry + u"/package.json"_s);
    }
    return paths;
}

// Only regular files: a pipe or a device would never end.
QString manifestText(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > manifestLimit)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asks for one byte more than the limit, so a file that grew after the size check is noticed:
    // 2,000,000 bytes come back, which is over 1,999,999, and the text is dropped whole rather
    // than cut.
    const QByteArray bytes = file.read(manifestLimit + 1);
    if (bytes.size() > manifestLimit)
        return {};
    // Lower-casing means each needle in detectServices() must be lower case as well. The line
    // break keeps a match from spanning the end of one manifest and the start of the next.
    return QString::fromUtf8(bytes).toLower() + u'\n';
}

} // namespace

QSet<Service> ProjectState::detectServices(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    QString text;
    for (const QString &manifest : manifests(dir))
        text += manifestText(dir.filePath(manifest));
    const auto exists = [&dir](const QString &path) {
        const QFileInfo info(dir.filePath(path));
        // QFileInfo::exists() follows links and is false for one whose target is gone, so the link
        // itself is accepted too.
        return info.exists() || info.isSymLink();
    };
    const auto has = [&text](std::initializer_list<const char16_t *> needles) {
        for (const char16_t *needle : needles) {
            if (text.contains(QStringView(needle)))
                return true;
        }
        return false;
    };

    QSet<Service> found;
    if (exists(u".git"_s))
        found.insert(Service::github);
    if (exists(u"vercel.json"_s) || exists(u".vercel"_s) || has({u"\"@vercel/"}))
        found.insert(Service::vercel);
    if (exists(u"supabase/config.toml"_s)
        || has({u"@supabase/", u"supabase-swift", u"supabase_flutter", u"supabase=="}))
        found.insert(Service::supabase);
    if (has({u"posthog"}))
        found.insert(Service::posthog);
    if (has({u"\"stripe\"", u"@stripe/", u"stripe-ios", u"stripe=="}))
        found.insert(Service::stripe);
    if (has({u"react-native-purchases", u"purchases-ios", u"revenuecat"}))
        found.insert(Service::revenuecat);
    if (has({u"@polar-sh/", u"polar-sdk"}))
        found.insert(Service::polar);
    // The quotes are part of the needle: "expo" as a whole JSON string counts, "expo-camera" alone
    // does not.
    if (exists(u"eas.json"_s) || has({u"\"expo\""}))
        found.insert(Service::expo);
    const QStringList projects
        = dir.entryList({u"*.xcodeproj"_s, u"*.xcworkspace"_s}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (!projects.isEmpty() || exists(u"fastlane"_s) || exists(u"ios"_s))
        found.insert(Service::appstore);
    if (has({u"applicationid"}) || exists(u"android"_s))
        found.insert(Service::googleplay);
    // Has to come after the Expo check, since it reads that result: an Expo project counts for
    // both app stores even without ios or android folders.
    if (found.contains(Service::expo)) {
        found.insert(Service::appstore);
        found.insert(Service::googleplay);
    }
    return found;
}

} // namespace tavorn
