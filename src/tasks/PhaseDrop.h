#pragma once

#include "model/PageStatus.h"

#include <QStringList>

namespace tavorn {

class AppState;

// What a drop of these strings does on the phase column of `status`, open
// or folded: insights found among them are taken into that phase and
// everything else is ignored; without insights, every string that is a
// page's id moves that page there, in order. Accepted when it held an
// insight or a page id (one naming no local spec changes nothing).
[[nodiscard]] bool dropOnPhase(AppState &state, PageStatus status, const QStringList &strings);

} // namespace tavorn
