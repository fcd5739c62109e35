/*
 * Paints one line of text, elided to the widget's width, and caches two results: the size hint and
 * the cut text. Text or theme changes reset both caches through m_hint and m_shownWidth, then ask
 * the layout for a new size and repaint; a resize needs no reset, since shownText() compares the
 * cached width with the current one.
 */
#include "pages/ListText.h"

#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace tavorn {

ListText::ListText(const QString &text, const Style &style, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followTheme(this, [this] {
        // No widget is -1 wide, so the next shownText() cuts the text again.
        m_shownWidth = -1;
        m_hint = QSize();
        updateGeometry();
        update();
    });
}

void ListText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_shownWidth = -1;
    m_hint = QSize();
    updateGeometry();
    update();
}

QFont ListText::textFont() const
{
    QFont font = Theme::font(m_style.size, m_style.weight);
    if (m_style.monospaced) {
        // Asked of the platform once: a board's every card paints a code.
        static const QFont systemFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        QFont fixed = systemFixed;
        fixed.setPixelSize(font.pixelSize());
        fixed.setWeight(m_style.weight);
        font = fixed;
    }
    return font;
}

QString ListText::shownText() const
{
    if (m_shownWidth != width()) {
        m_shown = QFontMetrics(textFont()).elidedText(m_text, Qt::ElideRight, width());
        m_shownWidth = width();
    }
    return m_shown;
}

void ListText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void ListText::setColumnWidth(int width)
{
    m_columnWidth = width;
    m_hint = QSize();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

QSize ListText::sizeHint() const
{
    if (m_hint.isValid())
        return m_hint;
    const QFontMetrics metrics(textFont());
    // One pixel over the measured advance: a text 57 wide asks for 58.
    const int width = m_columnWidth > 0 ? m_columnWidth : metrics.horizontalAdvance(m_text) + 1;
    m_hint = QSize(width, metrics.height());
    return m_hint;
}

QSize ListText::minimumSizeHint() const
{
    if (m_columnWidth > 0)
        return sizeHint();
    // Without a column the text may shrink to nothing, so a tight row elides it instead of
    // growing.
    return QSize(0, sizeHint().height());
}

void ListText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(textFont());
    QColor color = m_style.followsPalette ? palette().color(QPalette::WindowText) : Theme::color(m_style.color);
    // Opacity scales the colour's own alpha: 0.5 on a colour at 0.5 paints at 0.25.
    color.setAlphaF(float(color.alphaF() * m_style.opacity));
    painter.setPen(color);
    m_shaped.draw(painter, rect(), int(m_alignment), shownText());
}

} // namespace tavorn
