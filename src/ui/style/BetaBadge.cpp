/*
 * Lets QLabel draw the text, then strokes a translucent rounded outline over it. Font and text
 * colour are set through the theme callback, while the outline reads its colour at each paint.
 */
#include "ui/style/BetaBadge.h"

#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

BetaBadge::BetaBadge(QWidget *parent) : QLabel(u"Beta"_s, parent)
{
    setContentsMargins(6, 1, 6, 1);
    followTheme(this, [this] {
        setFont(Theme::font(11, QFont::DemiBold));
        setLabelColor(this, Theme::accent);
    });
}

void BetaBadge::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor line = Theme::color(Theme::accent);
    line.setAlphaF(0.45f);
    painter.setPen(QPen(line, 1));
    // Half a pixel inwards, so the 1-wide line, centred on its path, stays inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

} // namespace tavorn
