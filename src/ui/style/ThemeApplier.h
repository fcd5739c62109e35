#pragma once

#include "ui/style/Appearance.h"

#include <QObject>
#include <QPalette>

namespace tavorn {

// Gives the application the look of the stored settings: the Fusion style
// with a palette of the theme's colours for the current appearance, and the
// system font at Theme::s(13). It applies them at once and again whenever
// "appearance" or "textSize" changes, which recolours and rescales every open
// window (widgets restyle through followTheme).
class ThemeApplier final : public QObject
{
    Q_OBJECT
public:
    // Follows UserDefaults::standard(), the store Theme reads.
    explicit ThemeApplier(QObject *parent = nullptr);

    void apply();

    // The widget palette of one appearance.
    static QPalette palette(Appearance appearance);
};

} // namespace tavorn
