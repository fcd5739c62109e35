#pragma once

#include <QString>

namespace tavorn::LinkLabel {

// A file name or page title made fit to stand between the brackets of a
// Markdown link or image: brackets and line breaks are dropped, so the
// markup around it stays valid.
QString clean(const QString &text);

} // namespace tavorn::LinkLabel
