#pragma once

#include "editor/text/MarkdownStyle.h"
#include "editor/text/StyleMetrics.h"
#include "ui/style/Appearance.h"

#include <QHash>
#include <QTextCharFormat>
#include <QTextLayout>

namespace tavorn {

size_t qHash(const CharStyle &style, size_t seed = 0) noexcept;

// Turns style roles into character formats for one appearance and text
// size, keeping each distinct format once.
class CharFormats final
{
public:
    CharFormats(const StyleMetrics &metrics, Appearance appearance);

    const QTextCharFormat &format(const CharStyle &style);
    QList<QTextLayout::FormatRange> ranges(const QList<StyleRun> &runs);
    QColor ink(CharStyle::Ink ink) const;

private:
    const StyleMetrics *m_metrics;
    Appearance m_appearance;
    QHash<CharStyle, QTextCharFormat> m_formats;
};

} // namespace tavorn
