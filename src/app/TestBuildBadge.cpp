/*
 * Paints a fixed text in a rounded capsule and sizes the widget to fit it. sizeHint() adds the
 * margins around the capsule and paintEvent() takes the same ones off, so the two must change
 * together.
 */
#include "app/TestBuildBadge.h"

#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Around the capsule: the strip's height is the capsule's and these.
constexpr int sideMargin = 10;
constexpr int topMargin = 3;
const QString toolTipText = u"Copia de pruebas: va contra el Supabase local de este ordenador, no contra producción."_s;

} // namespace

TestBuildBadge::TestBuildBadge(QWidget *parent) : QWidget(parent)
{
    setToolTip(toolTipText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this, [this] {
        setFont(Theme::font(10, QFont::DemiBold));
        updateGeometry();
    });
}

QSize TestBuildBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // For a text 180 wide and 13 high the hint is 216 by 25; less the margins, that leaves a
    // capsule of 196 by 19.
    return {metrics.horizontalAdvance(text) + 16 + 2 * sideMargin, metrics.height() + 6 + 2 * topMargin};
}

void TestBuildBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(sideMargin, topMargin, -sideMargin, -topMargin);
    QPainterPath shape;
    // A radius of half the height makes both ends semicircles.
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(shape, Theme::color(Theme::accent));
    painter.setPen(Theme::color(Theme::onAccent));
    painter.setFont(font());
    painter.drawText(capsule, Qt::AlignCenter, text);
}

} // namespace tavorn
