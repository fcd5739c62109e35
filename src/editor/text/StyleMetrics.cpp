#include "editor/text/StyleMetrics.h"

#include "ui/style/Theme.h"

#include <QFontDatabase>

#include <cmath>

using namespace Qt::StringLiterals;

// Resources compiled into a static library need a reference to be linked in.
static void initFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

namespace tavorn {

namespace {

const QString hiddenFamily = u"Tavorn Hidden"_s;

// Once per process, before the first hidden run is laid out.
bool registerHiddenFont()
{
    initFontResources();
    return QFontDatabase::addApplicationFont(u":/fonts/TavornHidden.ttf"_s) >= 0;
}

// Enough for the table cells of a very long page, each in a few fonts.
constexpr qsizetype maxKnownAdvances = 200'000;

} // namespace

StyleMetrics StyleMetrics::current()
{
    return StyleMetrics(Theme::s(15), {Theme::s(22), Theme::s(18), Theme::s(16)});
}

StyleMetrics::StyleMetrics(int bodySize, QList<int> headingSizes)
    : m_bodySize(bodySize),
      m_headingSizes(std::move(headingSizes)),
      m_advances(std::make_shared<QHash<std::pair<int, QString>, qreal>>())
{
    m_body = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_body.setPixelSize(bodySize);
    m_mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_mono.setPixelSize(qMax(1, bodySize - 2));
    m_mono.setWeight(QFont::Normal);
}

QFont StyleMetrics::hiddenFont()
{
    // A face of our own that maps every character to one empty glyph of no
    // advance: hidden runs never reach another font, whatever they hold.
    // Any smaller than a pixel and Qt would match another face (on Debian,
    // the colour emoji font, whose bitmaps cost a PNG decode per glyph).
    static const bool registered = registerHiddenFont();
    Q_UNUSED(registered);
    QFont font(hiddenFamily);
    font.setPixelSize(1);
    font.setStyleStrategy(QFont::NoFontMerging);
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
    // A table measures every cell again at each restyle and at each new page
    // width: a text is shaped once per font.
    std::pair key{StyleMetrics::key(style), text.toString()};
    auto known = m_advances->constFind(key);
    if (known == m_advances->cend()) {
        if (m_advances->size() >= maxKnownAdvances)
            m_advances->clear();
        const qreal advance = metrics(style).horizontalAdvance(key.second);
        known = m_advances->insert(std::move(key), advance);
    }
    return *known + style.kern * text.size();
}

qreal StyleMetrics::rowHeight() const
{
    const QFontMetricsF m(m_body);
    return std::ceil(m.ascent() + m.descent() + m.leading());
}

} // namespace tavorn
