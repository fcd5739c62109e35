#pragma once

#include <QString>

namespace tavorn {

// A tool tip that shows `text` as written: outside text (an insight's
// reason) is never read as markup, and long text wraps.
QString plainToolTip(const QString &text);

} // namespace tavorn
