/*
 * Builds a QTextCharFormat from a style's font, ink and flags the first time that style is asked
 * for, and hands out the stored one afterwards. ranges() does this for a list of runs. Stored
 * formats are not rebuilt, so another appearance or text size calls for another CharFormats.
 */
#include "editor/text/CharFormats.h"

#include "editor/text/EditorColors.h"
#include "ui/style/Theme.h"

namespace tavorn {

size_t qHash(const CharStyle &s, size_t seed) noexcept
{
    // Packs the small fields side by side, the ink from bit 11 and the link from bit 16; bold
    // alone gives 64. The cast to 16 bits keeps a negative link from setting the bits above.
    // Styles that share a hash are still told apart by comparison.
    const quint64 packed = quint64(s.font) | quint64(s.headingLevel) << 3 | quint64(s.bold) << 6
        | quint64(s.italic) << 7 | quint64(s.strike) << 8 | quint64(s.underline) << 9 | quint64(s.codeBackground) << 10
        | quint64(s.ink) << 11 | quint64(quint16(s.link)) << 16;
    return ::qHash(packed, seed) ^ ::qHash(s.kern, seed);
}

// Keeps a pointer to the metrics, which must outlive this object.
CharFormats::CharFormats(const StyleMetrics &metrics, Appearance appearance)
    : m_metrics(&metrics), m_appearance(appearance)
{ }

QColor CharFormats::ink(CharStyle::Ink ink) const
{
    switch (ink) {
    case CharStyle::Ink::body:
        return Theme::color(Theme::textBody, m_appearance);
    case CharStyle::Ink::strong:
        return Theme::color(Theme::textStrong, m_appearance);
    case CharStyle::Ink::faint:
        return Theme::color(EditorColors::faint, m_appearance);
    case CharStyle::Ink::hint:
        return Theme::color(EditorColors::hint, m_appearance);
    case CharStyle::Ink::secondary:
        return Theme::color(SystemColor::secondary, m_appearance);
    case CharStyle::Ink::clear:
        return Qt::transparent;
    case CharStyle::Ink::code:
        return Theme::color(Theme::text, m_appearance);
    case CharStyle::Ink::link:
        return Theme::color(EditorColors::link, m_appearance);
    }
    return Theme::color(Theme::textBody, m_appearance);
}

// The reference points into the hash, and a later call that inserts can invalidate it; copy the
// format to keep it, as ranges() does.
const QTextCharFormat &CharFormats::format(const CharStyle &style)
{
    auto it = m_formats.find(style);
    if (it != m_formats.end())
        return *it;
    QTextCharFormat format;
    // Comes first because it sets the full range of font properties, spacing, strike-out and
    // underline included, and would overwrite what the lines below add.
    format.setFont(m_metrics->font(style), QTextCharFormat::FontPropertiesAll);
    format.setForeground(ink(style.ink));
    if (style.kern != 0) {
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(style.kern);
    }
    if (style.strike)
        format.setFontStrikeOut(true);
    if (style.underline) {
        format.setFontUnderline(true);
        QColor line = ink(CharStyle::Ink::link);
        line.setAlphaF(0.35f);
        format.setUnderlineColor(line);
    }
    if (style.codeBackground)
        format.setBackground(Theme::color(EditorColors::codeBackground, m_appearance));
    return *m_formats.insert(style, format);
}

QList<QTextLayout::FormatRange> CharFormats::ranges(const QList<StyleRun> &runs)
{
    QList<QTextLayout::FormatRange> out;
    out.reserve(runs.size());
    for (const StyleRun &run : runs)
        out.append({run.start, run.length, format(run.style)});
    return out;
}

} // namespace tavorn
