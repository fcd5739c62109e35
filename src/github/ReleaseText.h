#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

struct GitHubPull;

// The text rules by which GitHub releases and pull requests become pages:
// stable page ids, version names, maintenance, pull-request numbers, page
// codes, changelog sections and clean titles. Pure functions.
namespace ReleaseText {

// The changelog sections, in the order they are printed.
inline const QStringList sections{u"Novedades"_s, u"Mejoras"_s, u"Correcciones"_s};

// The UUID of the first 16 bytes of the SHA-256 of `idText`, with the
// version nibble 5 and the RFC 4122 variant.
QUuid stableID(const QString &idText);
// The version page of a release ("github-release:<product>:<release>").
QUuid stableID(const QUuid &productID, qint64 releaseID);
// The overview page of a repository, whatever its letter case.
QUuid overviewID(const QUuid &productID, const QString &repo);

// "v1.2.0" → "1.2.0"; trimmed of spaces and tabs.
QString versionName(const QString &tag);
// Dependency bumps, CI, docs, tests and the like, by the first line.
bool isMaintenance(const QString &text);
// The numbers of "(#12)", "Merge pull request #12" and ".../pull/12".
QSet<qint64> pullNumbers(const QString &text);
// "S-12", "D-3", "G-1" cited in the text, in order, repeats included; the
// number as written.
QStringList codes(const QString &text);
// "Novedades", "Mejoras", "Correcciones", or nothing for maintenance.
std::optional<QString> section(const GitHubPull &pull, bool linked);
// "feat(auth)!: add login (#42)" → "Add login".
QString cleanTitle(const QString &title);

// Trims spaces and tabs only.
QString trimBlanks(const QString &text);
// The text with its first character upper-cased.
QString capitalized(const QString &text);

} // namespace ReleaseText

} // namespace tavorn
