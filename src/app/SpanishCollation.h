#pragma once

#include <QString>

namespace tavorn::SpanishCollation {

// The user's alphabetical order (Spanish), letter case and accents by its
// rules, digits compared as characters: "Alfa", "beta", "Gamma".
int compare(const QString &a, const QString &b);

} // namespace tavorn::SpanishCollation
