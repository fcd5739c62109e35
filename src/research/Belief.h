#pragma once

#include <QHashFunctions>
#include <QString>

namespace tavorn {

// One line of a question's "Lo que creías al empezar": the assumption and
// the mark the learning job gave it.
struct Belief
{
    enum class Mark { none, confirmed, doubtful, discarded };

    QString text;
    Mark mark = Mark::none;

    // Reads one item (its "- " already gone): "✓ ", "✗ " or "? " at its very
    // start is the mark; the rest, untrimmed, is the text.
    static Belief fromLine(const QString &line);

    friend bool operator==(const Belief &, const Belief &) = default;
};

inline size_t qHash(const Belief &belief, size_t seed = 0)
{
    return qHashMulti(seed, belief.text, int(belief.mark));
}

} // namespace tavorn
