/*
 * Draws a page's area as a capsule with a symbol and a name. sizeHint() and paintEvent() share the
 * same paddings, gap and font, so a change in one must be matched in the other.
 */
#include "pages/AreaChip.h"

#include "ui/style/PlainToolTip.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int chipHeight = 22;
constexpr int padding = 8;
constexpr int gap = 5;

} // namespace

AreaChip::AreaChip(const QString &area, QWidget *parent) : QWidget(parent), m_area(area)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(plainToolTip(area));
    // The size hint depends on the theme's font and scale, so the layout has to ask for it again;
    // a repaint alone would keep the old width.
    followTheme(this, [this] {
        updateGeometry();
        update();
    });
}

QSize AreaChip::sizeHint() const
{
    const int text = QFontMetrics(Theme::font(12)).horizontalAdvance(m_area);
    // If the symbol measures 9 and the text 60, this gives 8 + 9 + 5 + 60 + 8 + 1 = 91.
    return QSize(padding + Theme::s(9) + gap + text + padding + 1, chipHeight);
}

void AreaChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::color(Theme::borderStrong), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    const QColor color = Theme::color(Theme::textBody);
    const int symbol = Theme::s(9);
    const QRectF symbolBox(padding, (height() - symbol) / 2.0, symbol, symbol);
    Symbols::paint(painter, symbolBox, u"square.grid.2x2"_s, color);

    const QFont font = Theme::font(12);
    painter.setFont(font);
    painter.setPen(color);
    // At that width of 91 the text starts at 22 and has 61 pixels, one more than it needs. A
    // narrower chip elides the name.
    const QRect textBox(int(symbolBox.right()) + gap, 0, width() - int(symbolBox.right()) - gap - padding, height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(m_area, Qt::ElideRight, textBox.width()));
}

} // namespace tavorn
