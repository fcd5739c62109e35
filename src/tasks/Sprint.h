#pragma once

#include <QUuid>

namespace tavorn {

// A sprint of a product, a row of the backend table sprints.
// Its fields arrive with the feature that reads and writes it.
struct Sprint
{
    QUuid id;

    friend bool operator==(const Sprint &, const Sprint &) = default;
};

} // namespace tavorn
