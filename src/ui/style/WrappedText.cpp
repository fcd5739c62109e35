/*
 * Shows word-wrapped text that reports its height for a given width and can limit its lines.
 * Setters that alter the layout end in changed(), which drops the cached measurements, asks for
 * new geometry and a repaint, and rechecks the tool tip. Measuring and painting take the same
 * branch on laysOutLines(): either shownLines() supplies the lines one by one, or Qt wraps the
 * whole text. Both must stay in step, or the painted text would not fit the reported height.
 */
#include "ui/style/WrappedText.h"

#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace tavorn {

namespace {

// Used for both measuring and drawing, so that the two wrap alike.
constexpr int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

} // namespace

WrappedText::WrappedText(QWidget *parent) : QWidget(parent), m_font(font())
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts that the height depends on the width, so they ask heightForWidth().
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

// Colour does not affect measurements, so a repaint is enough.
void WrappedText::setColor(ColorPair color)
{
    m_color = color;
    update();
}

void WrappedText::setMaximumLines(int lines)
{
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    changed();
}

void WrappedText::setLineSpacing(int pixels)
{
    if (pixels == m_lineSpacing)
        return;
    m_lineSpacing = pixels;
    changed();
}

void WrappedText::setPreferredWidth(int pixels)
{
    if (pixels == m_preferredWidth)
        return;
    m_preferredWidth = pixels;
    // Cached heights are stored by width and the natural width ignores this limit, so both remain
    // valid.
    updateGeometry();
}

QStringList WrappedText::shownLines(int width) const
{
    QString text = m_text;
    // One character replaces one, so positions in `text` also hold in m_text, which the cut below
    // relies on.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    QList<int> starts;
    bool cut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        // The limit is tested after a further line exists, so text that exactly fills the allowed
        // lines is not cut.
        if (m_maximumLines > 0 && lines.size() == m_maximumLines) {
            cut = true;
            break;
        }
        starts.append(line.textStart());
        QString shown = text.mid(line.textStart(), line.textLength());
        // A line ended by a break includes the separator in its length; it must not be drawn.
        if (shown.endsWith(QChar::LineSeparator))
            shown.chop(1);
        lines.append(shown);
    }
    layout.endLayout();
    if (cut) {
        // The last line kept takes the rest of the text and ends in "…".
        QString rest = m_text.mid(starts.last());
        rest.replace(u'\n', u' ');
        lines.last() = QFontMetrics(m_font).elidedText(rest, Qt::ElideRight, std::max(width, 1));
    }
    return lines;
}

bool WrappedText::isCut() const
{
    if (m_maximumLines <= 0 || m_text.isEmpty())
        return false;
    const QStringList lines = shownLines(width());
    // Looks for the ellipsis rather than counting lines: with a limit of two, "a\nb\nc" in a wide
    // widget ends in "b c", which hides nothing.
    return !lines.isEmpty() && lines.last().endsWith(u'…') && !m_text.endsWith(u'…');
}

void WrappedText::changed()
{
    m_cached = {};
    // −1 marks the width as unmeasured; sizeHint() fills it in when next asked.
    m_naturalWidth = -1;
    updateGeometry();
    update();
    refitToolTip();
}

void WrappedText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Another width breaks the lines elsewhere, so the text may now be cut, or no longer be.
    refitToolTip();
}

void WrappedText::refitToolTip()
{
    // A tool tip other than the last one set here came from elsewhere and is left alone.
    if (m_maximumLines <= 0 || toolTip() != m_cutToolTip)
        return;
    m_cutToolTip = isCut() ? m_text : QString();
    setToolTip(m_cutToolTip);
}

int WrappedText::heightForWidth(int width) const
{
    for (const CachedHeight &cached : m_cached) {
        if (cached.width == width)
            return cached.height;
    }
    const QFontMetrics metrics(m_font);
    int height = 0;
    if (laysOutLines()) {
        // Empty text still takes the height of one line.
        const int lines = int(std::max<qsizetype>(shownLines(width).size(), 1));
        // The extra spacing lies only between lines: three lines of 16 with 4 between them take 3
        // × 16 + 2 × 4 = 56, and paintEvent() starts them at 0, 20 and 40.
        height = lines * metrics.lineSpacing() + (lines - 1) * m_lineSpacing;
    } else {
        // The height is practically unlimited, yet far enough below INT_MAX to leave room for
        // sums.
        const int lines = metrics.boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 4), flags, m_text).height();
        height = std::max(lines, metrics.height());
    }
    // The newest result goes first and the previous one moves back, so a layout alternating
    // between two widths need not measure again.
    m_cached[1] = m_cached[0];
    m_cached[0] = {width, height};
    return height;
}

QSize WrappedText::sizeHint() const
{
    // Rounded up, so a text given its whole width stays on one line.
    if (m_naturalWidth < 0)
        m_naturalWidth = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text)));
    // Text 500 wide with a preferred width of 320 asks for 320 and the height of its wrapped
    // lines.
    const int width = std::min(m_naturalWidth, m_preferredWidth);
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const
{
    // Independent of the text, so a long one does not force its container wide.
    return {20, QFontMetrics(m_font).height()};
}

void WrappedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(Theme::color(m_color));
    if (!laysOutLines()) {
        m_shaped.draw(painter, rect(), flags, m_text);
        return;
    }
    const QFontMetrics metrics(m_font);
    int y = 0;
    for (const QString &line : shownLines(width())) {
        painter.drawText(QRect(0, y, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         line);
        y += metrics.lineSpacing() + m_lineSpacing;
    }
}

WrappedText *themedText(const QString &text, double size, QFont::Weight weight, ColorPair color, QWidget *parent)
{
    auto *label = new WrappedText(parent);
    label->setText(text);
    label->setColor(color);
    // Only the font needs a follower, as the colour is resolved while painting. When just the
    // appearance changes, setTextFont() returns early and the follower's own update() repaints.
    followTheme(label, [label, size, weight] { label->setTextFont(Theme::font(size, weight)); });
    return label;
}

} // namespace tavorn
