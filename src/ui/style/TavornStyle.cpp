#include "ui/style/TavornStyle.h"

#include <QStyleFactory>

namespace tavorn {

TavornStyle::TavornStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int TavornStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return toolTipDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace tavorn
