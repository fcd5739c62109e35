/*
 * Builds an empty, right-aligned label that elides in the middle and has its colour set again on
 * theme changes; the text is left to the caller and the font is not touched.
 */
#include "ui/style/ValueLabel.h"

#include "ui/style/ElidedLabel.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

namespace tavorn {

ElidedLabel *valueLabel(QWidget *parent)
{
    auto *label = new ElidedLabel(QString(), parent);
    label->setElideMode(Qt::ElideMiddle);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    followTheme(label, [label] { setLabelColor(label, Theme::textStrong); });
    return label;
}

} // namespace tavorn
