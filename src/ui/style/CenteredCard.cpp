#include "ui/style/CenteredCard.h"

#include "ui/style/AppIcon.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int cardWidth = 420;

// The raised, outlined rounded rectangle behind the content.
class CardFrame final : public QWidget
{
public:
    using QWidget::QWidget;

    // Tall enough for wrapped text at the card's fixed width.
    QSize sizeHint() const override { return {cardWidth, heightAtCardWidth()}; }
    QSize minimumSizeHint() const override { return {cardWidth, heightAtCardWidth()}; }
    // The card never takes a width other than its own.
    int heightForWidth(int) const override { return heightAtCardWidth(); }

protected:
    int heightAtCardWidth() const
    {
        QLayout *column = layout();
        if (!column)
            return 0;
        return column->hasHeightForWidth() ? column->totalHeightForWidth(cardWidth) : column->totalSizeHint().height();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, Theme::color(Theme::raised));
        painter.setPen(QPen(Theme::color(Theme::borderStrong), 1));
        painter.drawPath(shape);
    }
};

QWidget *brandRow()
{
    auto *row = new QWidget;
    auto *layout = Box::row(row, 8);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcon::pixmap(26, 2));
    icon->setFixedSize(26, 26);
    auto *name = new QLabel(u"Tavorn"_s);
    followTheme(name, [name] {
        name->setFont(Theme::font(14, QFont::DemiBold));
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textStrong));
        name->setPalette(palette);
    });
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    layout->addStretch();
    return row;
}

} // namespace

CenteredCard::CenteredCard(bool showsBrand, QWidget *content, QWidget *parent) : QWidget(parent), m_card(new CardFrame)
{
    m_card->setFixedWidth(cardWidth);
    auto *column = Box::column(m_card, 20, {32, 32, 32, 32});
    if (showsBrand)
        column->addWidget(brandRow());
    column->addWidget(content);

    // Stretches rather than an alignment: an aligned item is asked its
    // height for the whole width, too little for the card's wrapped text.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_card);
    row->addStretch();
    auto *outer = Box::column(this);
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();
}

void CenteredCard::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::color(Theme::window));
}

} // namespace tavorn
