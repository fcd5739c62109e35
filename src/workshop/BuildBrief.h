#pragma once

#include <QUuid>

namespace tavorn {

// What a build hands to Claude Code: title, slug, spec, task text, pages to read.
// Its fields arrive with the feature that reads and writes it.
struct BuildBrief
{
    QUuid id;

    friend bool operator==(const BuildBrief &, const BuildBrief &) = default;
};

} // namespace tavorn
