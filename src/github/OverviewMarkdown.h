#pragma once

#include "github/GitHubRecords.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The overview page "Visión general" written once from a repository: what
// the product is, its facts, recent work by section, work under way and the
// maker's open questions. Pure functions.
namespace tavorn::OverviewMarkdown {

using namespace Qt::StringLiterals;

inline const QString title = u"Visión general"_s;

struct Inputs
{
    GitHubRepoInfo info;
    QHash<QString, qint64> languages;
    std::optional<QString> readme;
    QList<GitHubPull> merged; // newest merge first
    QList<GitHubPull> open;
    QList<GitHubRelease> releases; // newest first
};

// The page's Markdown, dated `today`.
QString markdown(const Inputs &inputs, const QDate &today);
// At most two opening paragraphs of the README, skipping those that begin
// with `skipping` (the description).
QStringList readmeIntro(const std::optional<QString> &readme, const std::optional<QString> &skipping);
// "Swift 70 %, TypeScript 20 %": languages of 2 % or more, at most four.
QString languageShares(const QHash<QString, qint64> &bytes);
// "[Auth] fix(login): wrong redirect (#31)" → topic "Auth", title "Wrong
// redirect".
std::pair<std::optional<QString>, QString> topicAndTitle(const QString &title);
// "feat(api client)!: …" → "Api client".
std::optional<QString> scope(const QString &title);
// "5 de marzo de 2025".
QString spanishDate(const QDate &date);

} // namespace tavorn::OverviewMarkdown
