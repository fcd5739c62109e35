/*
 * Adjusts the Fusion style: it sets the tooltip delay and replaces the scroll bars with a slim
 * rounded handle without arrow buttons or a painted groove. scrollBarHandle() computes the handle,
 * subControlRect() derives the page areas from it, and drawComplexControl() paints the rectangle
 * that subControlRect() reports. What is drawn and what reacts to the mouse therefore agree.
 * Everything else goes to the base style.
 */
#include "ui/style/TavornStyle.h"

#include "ui/style/Theme.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int scrollBarExtent = 12;
constexpr int handleInset = 3; // between the handle and the bar's long edges

// Where the handle sits: its length follows the visible share, its place the
// value, along the whole bar.
QRect scrollBarHandle(const QStyleOptionSlider &bar, int minimumLength)
{
    const bool vertical = bar.orientation == Qt::Vertical;
    const int length = vertical ? bar.rect.height() : bar.rect.width();
    // Widened to 64 bits because both the difference and the product below can overflow an int in
    // long documents. A bar of 200 with a range of 300 and a page step of 100 gets a handle of 200
    // * 100 / 400 = 50.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int handle = length;
    if (range > 0)
        handle = int(qint64(length) * bar.pageStep / (range + bar.pageStep));
    // The minimum is capped at the bar's length, since qBound() needs its lower limit not to
    // exceed the upper one.
    handle = qBound(qMin(minimumLength, length), handle, length);
    // The handle travels over the length it does not cover, so at the maximum its end meets the
    // bar's end.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - handle,
                                                      bar.upsideDown);
    return vertical ? QRect(bar.rect.left(), bar.rect.top() + start, bar.rect.width(), handle)
                    : QRect(bar.rect.left() + start, bar.rect.top(), handle, bar.rect.height());
}

} // namespace

// The proxy takes ownership of the Fusion style.
TavornStyle::TavornStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{ }

int TavornStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return toolTipDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int TavornStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_ScrollBarExtent)
        return scrollBarExtent;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect TavornStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                  const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // The cast gives null for a missing option or one of another type, which the base style then
    // handles.
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect handle = scrollBarHandle(*bar, pixelMetric(PM_ScrollBarSliderMin, option, widget));
    const bool vertical = bar->orientation == Qt::Vertical;
    switch (subControl) {
    case SC_ScrollBarSlider:
        return handle;
    case SC_ScrollBarGroove:
        return bar->rect;
    case SC_ScrollBarSubPage:
        // Corners given as points are inclusive, hence the steps of 1: a handle on rows 75 to 124
        // of a 200 high bar leaves 0 to 74 before it and 125 to 199 after it. At either end the
        // page area there comes out empty.
        return vertical ? QRect(bar->rect.topLeft(), QPoint(bar->rect.right(), handle.top() - 1))
                        : QRect(bar->rect.topLeft(), QPoint(handle.left() - 1, bar->rect.bottom()));
    case SC_ScrollBarAddPage:
        return vertical ? QRect(QPoint(bar->rect.left(), handle.bottom() + 1), bar->rect.bottomRight())
                        : QRect(QPoint(handle.right() + 1, bar->rect.top()), bar->rect.bottomRight());
    default:
        return {}; // no arrow buttons
    }
}

void TavornStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                     const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // With nothing to scroll the handle would fill the bar, so nothing is drawn.
    if (bar->maximum == bar->minimum)
        return;
    const bool vertical = bar->orientation == Qt::Vertical;
    QRectF handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    handle = vertical ? handle.adjusted(handleInset, 2, -handleInset, -2)
                      : handle.adjusted(2, handleInset, -2, -handleInset);
    const bool active = bar->state & State_Sunken || (bar->activeSubControls & SC_ScrollBarSlider);
    // Half the thickness gives fully round ends: 12 less an inset of 3 on both sides leaves 6, so
    // the radius is 3.
    const qreal radius = (vertical ? handle.width() : handle.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::color(active ? Theme::textFaint : Theme::dim));
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

} // namespace tavorn
