#pragma once

#include "model/ColorPair.h"
#include "pm/PMInsight.h"

#include <QString>

namespace tavorn {

// The insights card of the product home. Its kind label and colour are
// shared with the boards' inboxes.
class PMInsightsCard final
{
public:
    // "Seguridad", "Urgente", "Propuesta" or "Revisión".
    static QString label(const PMInsight &insight);
    // Red for a security or urgent insight, blue for an idea, else the accent.
    static ColorPair color(const PMInsight &insight);
};

} // namespace tavorn
