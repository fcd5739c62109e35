#pragma once

#include <QUuid>

namespace tavorn {

// The stored result of one analysis of a product.
// Its fields arrive with the feature that reads and writes it.
struct PMReport
{
    QUuid id;

    friend bool operator==(const PMReport &, const PMReport &) = default;
};

} // namespace tavorn
