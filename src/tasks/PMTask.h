#pragma once

#include <QUuid>

namespace tavorn {

// A task of a product, a row of the backend table tasks.
// Its fields arrive with the feature that reads and writes it.
struct PMTask
{
    QUuid id;

    friend bool operator==(const PMTask &, const PMTask &) = default;
};

} // namespace tavorn
