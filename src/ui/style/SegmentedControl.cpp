/*
 * Draws equal-width segments and tracks the chosen index. Size hint, painting and hit testing
 * share segmentWidth(), so what is drawn and what is clicked stay aligned. The index changes
 * through setCurrentIndex(), which is silent, or through a left press, which emits activated().
 */
#include "ui/style/SegmentedControl.h"

#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tavorn {

namespace {

constexpr int padding = 10;
constexpr int inset = 2;

} // namespace

SegmentedControl::SegmentedControl(const QStringList &segments, QWidget *parent) : QWidget(parent), m_segments(segments)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    followTheme(this, [this] {
        setFont(Theme::font(12));
        // A new font can change the text widths, so layouts must ask for the size hint again.
        updateGeometry();
        update();
    });
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index == m_current || index < 0 || index >= m_segments.size())
        return;
    m_current = index;
    update();
}

int SegmentedControl::segmentWidth() const
{
    // Measured in the weight of the chosen segment, so widths stay put when the choice moves. A
    // widest label of 40 gives 40 + 2 × 10 = 60.
    const QFontMetrics metrics(Theme::font(12, QFont::Medium));
    int widest = 0;
    for (const QString &segment : m_segments)
        widest = std::max(widest, metrics.horizontalAdvance(segment));
    return widest + 2 * padding;
}

QSize SegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(Theme::font(12, QFont::Medium));
    // Three segments of 60 need 3 × 60 + 2 × 2 = 184 in width.
    return {int(m_segments.size()) * segmentWidth() + 2 * inset, std::max(22, metrics.height() + 8)};
}

QRect SegmentedControl::segmentRect(int index) const
{
    const int width = segmentWidth();
    // With a width of 60, the segments start at x = 2, 62 and 122.
    return {inset + index * width, inset, width, height() - 2 * inset};
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.setBrush(Theme::color(Theme::hover));
    painter.drawRoundedRect(track, 6, 6);
    for (int index = 0; index < m_segments.size(); ++index) {
        const QRect segment = segmentRect(index);
        const bool chosen = index == m_current;
        if (chosen) {
            painter.setPen(QPen(Theme::color(Theme::borderStrong), 1));
            painter.setBrush(Theme::color(Theme::raised));
            painter.drawRoundedRect(QRectF(segment).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        painter.setFont(Theme::font(12, chosen ? QFont::Medium : QFont::Normal));
        painter.setPen(Theme::color(chosen ? Theme::textStrong : Theme::textMuted));
        painter.drawText(segment, Qt::AlignCenter, m_segments[index]);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    for (int index = 0; index < m_segments.size(); ++index) {
        if (segmentRect(index).contains(event->position().toPoint())) {
            if (index != m_current) {
                // The index is stored before the signal, so a slot that calls currentIndex() reads
                // the new one. Pressing the segment already chosen emits nothing.
                m_current = index;
                update();
                Q_EMIT activated(index);
            }
            return;
        }
    }
}

void SegmentedControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace tavorn
