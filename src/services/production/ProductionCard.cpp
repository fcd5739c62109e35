/*
 * Builds a titled box with an empty column for the caller's widgets, and paints its rounded
 * background. The constructor lays out the header, the content column and a stretch, and
 * `content()` then hands out that column to be filled.
 */
#include "services/production/ProductionCard.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

ProductionCard::ProductionCard(const QString &title, std::optional<int> count, QWidget *parent) : QWidget(parent)
{
    // As tall as its rows need at its width: a narrow screen wraps them
    // over more lines than its size hint counts.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = Box::column(this, 4, {16, 16, 16, 16});
    auto *header = Box::row(nullptr, 8, {0, 0, 0, 6});
    QLabel *titleLabel = themedLabel(title, 13, QFont::DemiBold, Theme::textStrong, this);
    titleLabel->setObjectName(u"cardTitle"_s);
    header->addWidget(titleLabel);
    // An absent count adds no label at all, unlike a count of 0.
    if (count) {
        QLabel *countLabel = themedLabel(QString::number(*count), 13, QFont::Normal, Theme::textFaint, this);
        countLabel->setObjectName(u"cardCount"_s);
        header->addWidget(countLabel);
    }
    header->addStretch(1);
    layout->addLayout(header);
    m_content = Box::column(nullptr, 0);
    layout->addLayout(m_content);
    // The stretch takes any spare height, so short content stays at the top of a tall card.
    layout->addStretch(1);
}

void ProductionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the 1-wide outline is centred inside the widget and is not cut at
    // its edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    QColor fill = Theme::color(Theme::raised);
    // Only the fill is translucent; the border keeps its own colour.
    fill.setAlphaF(0.55f);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.drawPath(shape);
}

} // namespace tavorn
