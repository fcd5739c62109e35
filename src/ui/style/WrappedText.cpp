#include "ui/style/WrappedText.h"

#include "ui/style/Theme.h"

#include <QFontMetrics>
#include <QPainter>

#include <climits>

namespace tavorn {

namespace {

constexpr int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

} // namespace

WrappedText::WrappedText(QWidget *parent) : QWidget(parent), m_font(font())
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    changed();
}

void WrappedText::setTextFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    changed();
}

void WrappedText::setColor(ColorPair color)
{
    m_color = color;
    update();
}

void WrappedText::changed()
{
    m_cachedWidth = -1;
    updateGeometry();
    update();
}

int WrappedText::heightForWidth(int width) const
{
    if (width != m_cachedWidth) {
        const QFontMetrics metrics(m_font);
        const int lines = metrics.boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 4), flags, m_text).height();
        m_cachedHeight = std::max(lines, metrics.height());
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

QSize WrappedText::sizeHint() const
{
    const int width = std::min(QFontMetrics(m_font).horizontalAdvance(m_text), 200);
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const
{
    return {20, QFontMetrics(m_font).height()};
}

void WrappedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(Theme::color(m_color));
    painter.drawText(rect(), flags, m_text);
}

} // namespace tavorn
