#pragma once

#include "editor/text/MarkdownStyle.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

#include <memory>

namespace tavorn {

// The fonts of the styled text at one text size, and the widths of styled
// text measured with them (table columns are sized from these).
class StyleMetrics final
{
public:
    // The body at 15 (monospace 2 smaller), headings at 22, 18 and 16, all
    // through Theme::s; the hidden font is not scaled.
    static StyleMetrics current();
    // Fixed pixel sizes, for tests that must not depend on the text size.
    StyleMetrics(int bodySize, QList<int> headingSizes);

    int bodySize() const { return m_bodySize; }
    const QFont &bodyFont() const { return m_body; }
    const QFont &monoFont() const { return m_mono; }
    static QFont hiddenFont();

    QFont font(const CharStyle &style) const;
    qreal width(const CharStyle &style, QStringView text) const;
    // Minimum line height of a table row: the body font's ascent, descent and
    // leading, rounded up.
    qreal rowHeight() const;

private:
    const QFontMetricsF &metrics(const CharStyle &style) const;
    static int key(const CharStyle &style);

    int m_bodySize;
    QList<int> m_headingSizes;
    QFont m_body;
    QFont m_mono;
    mutable QHash<int, QFontMetricsF> m_metrics;
    // Widths measured so far, by font and text; shared by the copies each
    // styling pass takes.
    std::shared_ptr<QHash<std::pair<int, QString>, qreal>> m_advances;
};

} // namespace tavorn
