#include "editor/text/StyleMetrics.h"

#include "ui/style/Theme.h"

#include <QFontDatabase>

#include <cmath>

namespace tavorn {

StyleMetrics StyleMetrics::current()
{
    return StyleMetrics(Theme::s(15), {Theme::s(22), Theme::s(18), Theme::s(16)});
}

StyleMetrics::StyleMetrics(int bodySize, QList<int> headingSizes)
    : m_bodySize(bodySize), m_headingSizes(std::move(headingSizes))
{
    m_body = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_body.setPixelSize(bodySize);
    m_mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_mono.setPixelSize(qMax(1, bodySize - 2));
    m_mono.setWeight(QFont::Normal);
}

QFont StyleMetrics::hiddenFont()
{
    // Small enough that every glyph advances by nothing.
    QFont font;
    font.setPointSizeF(0.1);
    return font;
}

QFont StyleMetrics::font(const CharStyle &style) const
{
    QFont font;
    switch (style.font) {
    case CharStyle::Font::hidden:
        return hiddenFont();
    case CharStyle::Font::mono:
        font = m_mono;
        break;
    case CharStyle::Font::heading: {
        const int level = qBound(1, int(style.headingLevel), 6);
        font = m_body;
        font.setPixelSize(m_headingSizes.value(qMin(level, 3) - 1, m_bodySize));
        font.setWeight(QFont::DemiBold);
        break;
    }
    case CharStyle::Font::body:
        font = m_body;
        break;
    }
    if (style.bold)
        font.setWeight(QFont::Bold);
    if (style.italic)
        font.setItalic(true);
    return font;
}

int StyleMetrics::key(const CharStyle &style)
{
    return int(style.font) | style.headingLevel << 4 | int(style.bold) << 8 | int(style.italic) << 9;
}

const QFontMetricsF &StyleMetrics::metrics(const CharStyle &style) const
{
    const int k = key(style);
    auto it = m_metrics.find(k);
    if (it == m_metrics.end())
        it = m_metrics.insert(k, QFontMetricsF(font(style)));
    return *it;
}

qreal StyleMetrics::width(const CharStyle &style, QStringView text) const
{
    if (style.font == CharStyle::Font::hidden)
        return 0;
    return metrics(style).horizontalAdvance(text.toString()) + style.kern * text.size();
}

qreal StyleMetrics::rowHeight() const
{
    const QFontMetricsF m(m_body);
    return std::ceil(m.ascent() + m.descent() + m.leading());
}

} // namespace tavorn
