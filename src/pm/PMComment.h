#pragma once

#include <QUuid>

namespace tavorn {

// A comment of the AI product manager on one page.
// Its fields arrive with the feature that reads and writes it.
struct PMComment
{
    QUuid id;

    friend bool operator==(const PMComment &, const PMComment &) = default;
};

} // namespace tavorn
