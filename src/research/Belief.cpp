/*
 * Splits a line by comparing its start with three prefixes, space included: "✓ precio" gives
 * "precio" and confirmed, while "✓precio" stays whole with no mark.
 */
#include "research/Belief.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace tavorn {

Belief Belief::fromLine(const QString &line)
{
    static const std::array<std::pair<QString, Mark>, 3> prefixes = {{
        {u"✓ "_s, Mark::confirmed},
        {u"✗ "_s, Mark::discarded},
        {u"? "_s, Mark::doubtful},
    }};
    for (const auto &[prefix, mark] : prefixes) {
        if (line.startsWith(prefix))
            return Belief{line.mid(prefix.size()), mark};
    }
    return Belief{line, Mark::none};
}

} // namespace tavorn
