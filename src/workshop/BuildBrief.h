#pragma once

#include <QString>
#include <QUuid>

namespace tavorn {

// What a build hands to Claude Code: title, slug, spec, task text, pages to read.
// Its fields arrive with the feature that reads and writes it.
struct BuildBrief
{
    QUuid id;

    // The one slug rule for folders and branches made from a free text: case
    // and accents folded, split at everything that is neither a letter nor a
    // digit, the first six words joined by "-". Empty without letters or
    // digits: callers choose their own default.
    static QString slugify(const QString &text);

    friend bool operator==(const BuildBrief &, const BuildBrief &) = default;
};

} // namespace tavorn
