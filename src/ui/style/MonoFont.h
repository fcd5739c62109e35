#pragma once

#include "ui/style/Theme.h"

#include <QFont>

namespace tavorn {

// The theme's font of `size` in the desktop's monospaced face: codes,
// numbers and one-time codes.
inline QFont monoFont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font = Theme::font(size, weight);
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace tavorn
