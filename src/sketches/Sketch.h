#pragma once

#include <QDateTime>
#include <QUuid>

namespace tavorn {

// One version of the screens drawn for a spec: a page in the sketch area
// titled "Boceto · <code> · v<version>" whose first related id is the spec.
struct Sketch
{
    QUuid id;
    QUuid specID;
    int version = 0;
    QDateTime editedAt;

    friend bool operator==(const Sketch &, const Sketch &) = default;
};

} // namespace tavorn
