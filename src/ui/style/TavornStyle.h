#pragma once

#include <QProxyStyle>

namespace tavorn {

// Fusion with Tavorn's own timing and scroll bars: tool tips appear after
// 300 ms; a scroll bar is a rounded handle over a clear groove, without arrow
// buttons, so the handle is what stands out in both appearances (Fusion's
// handle is lighter than its groove, which in light mode reads as the empty
// part of the bar).
class TavornStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    TavornStyle();

    static constexpr int toolTipDelayMs = 300;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace tavorn
