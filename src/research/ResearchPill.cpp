#include "research/ResearchPill.h"

#include "research/ResearchBox.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QPainter>

namespace tavorn {

ResearchPill::ResearchPill(const QString &text, ColorPair color, QWidget *parent) : QLabel(text, parent), m_color(color)
{
    setTextFormat(Qt::PlainText);
    setContentsMargins(8, 2, 8, 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this, [this] {
        setFont(Theme::font(11, QFont::DemiBold));
        setLabelColor(this, m_color);
    });
}

void ResearchPill::setPill(const QString &text, ColorPair color)
{
    m_color = color;
    setText(text);
    setLabelColor(this, color);
}

void ResearchPill::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        ResearchBox::paint(painter, QRectF(rect()), ResearchBox::Look().outline(m_color, 0.4).capsule());
    }
    QLabel::paintEvent(event);
}

} // namespace tavorn
