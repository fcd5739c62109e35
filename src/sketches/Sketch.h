#pragma once

#include <QDateTime>
#include <QHashFunctions>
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
    friend size_t qHash(const Sketch &sketch, size_t seed = 0)
    {
        return qHashMulti(seed, sketch.id, sketch.specID, sketch.version, sketch.editedAt);
    }
};

} // namespace tavorn
