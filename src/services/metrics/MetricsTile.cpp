/*
 * Builds and paints one metrics card: a column of title, value and change over a rounded
 * background. The constructor creates the labels, and fitValue then picks the value's font size
 * from the tile's width, on a resize and from the theme callback. The full value is kept in
 * m_value, so the fit is measured on the whole text and not on what the label shows.
 */
#include "services/metrics/MetricsTile.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr double valueSize = 26;

QFont valueFont(double size)
{
    QFont font = Theme::font(size, QFont::DemiBold);
    return font;
}

} // namespace

MetricsTile::MetricsTile(const QString &title, const QString &value, const std::optional<MetricsChange> &change,
                         QWidget *parent)
    : QWidget(parent), m_value(value)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = Box::column(this, 6, {16, 16, 16, 16});
    QLabel *titleLabel = themedLabel(title, 12, QFont::Normal, Theme::textMuted, this);
    titleLabel->setObjectName(u"title"_s);
    // Plain text, so a title containing markup characters is shown literally.
    titleLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(titleLabel);
    m_valueLabel = new ElidedLabel(value, this);
    m_valueLabel->setObjectName(u"value"_s);
    layout->addWidget(m_valueLabel);
    QLabel *changeLabel = themedLabel(change ? change->text : u" "_s, 12, QFont::Medium, changeColor(change), this);
    changeLabel->setObjectName(u"change"_s);
    layout->addWidget(changeLabel);
    followTheme(m_valueLabel, [this] {
        setLabelColor(m_valueLabel, Theme::textStrong);
        fitValue();
    });
}

ColorPair MetricsTile::changeColor(const std::optional<MetricsChange> &change)
{
    if (!change)
        return Theme::textFaint;
    switch (change->trend) {
    case MetricsChange::Trend::up:
        return Theme::green;
    case MetricsChange::Trend::down:
        return Theme::red;
    case MetricsChange::Trend::flat:
        break;
    }
    return Theme::textMuted;
}

void MetricsTile::paintCard(QPainter &painter, const QRectF &rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The pen is 1 wide and centred on the path, so insetting by half keeps the whole line inside
    // the rectangle. For a width of 200 the path runs from 0.5 to 199.5 and the line covers 0 to
    // 200.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor fill = Theme::color(Theme::raised);
    fill.setAlphaF(0.55);
    painter.fillPath(path, fill);
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.drawPath(path);
}

void MetricsTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCard(painter, rect());
}

void MetricsTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitValue();
}

// Shrinks the value's font to fit, down to 0.6 of its size; past that the
// label cuts it.
void MetricsTile::fitValue()
{
    // The 32 is the layout's left and right margins, 16 each: a tile 200 wide leaves 168. At least
    // 1 is kept for a tile narrower than its margins.
    const int room = qMax(1, width() - 32);
    double size = valueSize;
    // Starts from the full size each time, so a value that shrank grows back when the tile widens.
    // The floor is 26 * 0.6 = 15.6: a value too wide at 16 steps to 15, which ends the loop, and
    // the qMax below lifts it to 15.6.
    while (size > valueSize * 0.6 && QFontMetrics(valueFont(size)).horizontalAdvance(m_value) > room)
        size -= 1;
    m_valueLabel->setFont(valueFont(qMax(size, valueSize * 0.6)));
    // The height comes from the full size, not the fitted one, so shrinking the value does not
    // make the tile shorter than its neighbours.
    m_valueLabel->setMinimumHeight(QFontMetrics(valueFont(valueSize)).height());
}

} // namespace tavorn
