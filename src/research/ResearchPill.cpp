/*
 * Draws a capsule behind a label's text, with outline and text both taken from color().
 */
#include "research/ResearchPill.h"

#include "research/ResearchBox.h"

#include <QPainter>

namespace tavorn {

ResearchPill::ResearchPill(const QString &text, ColorPair color, QWidget *parent)
    : ResearchLabel(text, 11, QFont::DemiBold, color, parent)
{
    setContentsMargins(8, 2, 8, 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ResearchPill::setPill(const QString &text, ColorPair color)
{
    setText(text);
    setColor(color);
}

void ResearchPill::paintEvent(QPaintEvent *event)
{
    {
        // The block ends this painter before QLabel::paintEvent opens its own on the same widget.
        QPainter painter(this);
        ResearchBox::paint(painter, QRectF(rect()), ResearchBox::Look().outline(color(), 0.4).capsule());
    }
    QLabel::paintEvent(event);
}

} // namespace tavorn
