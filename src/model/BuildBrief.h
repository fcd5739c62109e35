#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// What a build hands to Claude Code: a title, the slug its branch is named
// after, the spec being built, the task in Spanish and the pages to read
// first. A plain value: shown by the build sheet, copied into the build run,
// never stored. Every brief made gets a new id; workshop/BuildBriefs.h
// makes them from a spec, a report or an insight.
struct BuildBrief
{
    QUuid id;
    // Shown under the sheet's heading; the job is "Construir <title>".
    QString title;
    // The branch is "tavorn/<slug>"; may be empty.
    QString slug;
    // Absent for a brief made from a report or an insight.
    std::optional<QUuid> specID;
    // Goes into the prompt after "El encargo: ".
    QString task;
    // Read with get_page before starting, in this order; repeats stay.
    QList<QUuid> pages;

    // The one slug rule for names made from a free text: case and accents
    // folded, split at everything that is neither a letter nor a digit, the
    // first six words joined by "-". Empty without letters or digits:
    // callers choose their own default.
    static QString slugify(const QString &text);
    // The slug of a branch and its worktree folder: slugify's, cut to at
    // most 100 bytes (whole characters), as both are file names. A project's
    // repository name keeps the whole slug: GitHub's own limit decides it.
    static QString branchSlug(const QString &text);

    friend bool operator==(const BuildBrief &, const BuildBrief &) = default;
};

} // namespace tavorn
