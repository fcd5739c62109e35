#pragma once

#include <QString>

namespace tavorn::Slug {

// The address word of a title: folded to a–z and 0–9, every other run of
// characters one hyphen, at most 40 characters, no hyphen at either end.
// Empty when the title has no letter or digit.
QString make(const QString &title);

} // namespace tavorn::Slug
