#include "ui/style/TavornStyle.h"

#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace tavorn {

TavornStyle::TavornStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{ }

int TavornStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return toolTipDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace tavorn
