#pragma once

#include <QProxyStyle>

namespace tavorn {

// Fusion with Tavorn's own timing: tool tips appear after 300 ms.
class TavornStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    TavornStyle();

    static constexpr int toolTipDelayMs = 300;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace tavorn
