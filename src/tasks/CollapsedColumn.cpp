/*
 * Paints a folded board column as a narrow strip and turns a click on it into a call to the
 * function that unfolds it. The outer frame holds the count and takes the drops through its base
 * class, while the strip at its top does the painting and the click handling. The strip reads
 * count, status and drag state from the frame at each paint, so a change needs only an update() of
 * the strip. The click is queued on the frame, which may be replaced as a result.
 */
#include "tasks/CollapsedColumn.h"

#include "tasks/BoardView.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/PointingHand.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The strip itself: its box, the icon, the count and the label turned
// clockwise, read from top to bottom.
class Strip final : public QWidget
{
public:
    // `column` is also the strip's parent, and only a reference to it is kept, so the strip must
    // not outlive it or move to another parent.
    Strip(const CollapsedColumn &column, std::function<void()> clicked, QWidget *parent)
        : QWidget(parent), m_column(column), m_clicked(std::move(clicked))
    {
        setObjectName(u"collapsedStrip"_s);
        setFixedWidth(BoardView::collapsedWidth);
        pointingHand(this, true);
        // The height depends on the font's metrics, so it is worked out in the theme callback
        // together with the repaint.
        followTheme(this, [this] {
            setFixedHeight(naturalHeight());
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        PhaseDropTarget::paintBox(painter, QRectF(rect()), m_column.isTargeted());
        // `y` runs down the strip. With a line height of 15 the icon spans 10 to 23, the count 33
        // to 48 and the label's frame 58 to 118. naturalHeight() adds up the same steps, so change
        // both together.
        qreal y = 10;
        const qreal icon = 13;
        StatusIcon::paint(painter, QRectF((width() - icon) / 2, y, icon, icon), m_column.status());
        y += icon + 10;
        const QFont font = Theme::font(12, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(Theme::color(Theme::textMuted));
        painter.drawText(QRectF(0, y, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                         QString::number(m_column.count()));
        y += metrics.height() + 10;
        // The label on one line, turned a quarter turn clockwise in a frame
        // 20 wide and 60 high.
        painter.save();
        // The origin moves to the middle of the label's frame, half of 60 below `y`. After the
        // turn the x axis points down, so the text's length runs along the strip's height.
        painter.translate(width() / 2.0, y + 30);
        painter.rotate(90);
        painter.setPen(Theme::color(Theme::text));
        // drawText() clips to its rectangle, so a label longer than 60 gets a longer one. At 80 it
        // runs from -40 to 40, 10 past each end of the frame.
        const qreal length = metrics.horizontalAdvance(m_column.status().label());
        painter.drawText(QRectF(-std::max(length, 60.0) / 2, -10, std::max(length, 60.0), 20), Qt::AlignCenter,
                         m_column.status().label());
        painter.restore();
    }

    // Pressing another button while the left one is held clears the flag, so that mix of buttons
    // does not unfold the column.
    void mousePressEvent(QMouseEvent *event) override { m_pressed = event->button() == Qt::LeftButton; }

    // A click needs a left press and a left release inside the strip; dragging out before letting
    // go cancels it. The call is queued on the parent, so it runs after this handler has returned
    // and is dropped if the column is destroyed first.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const bool clicked
            = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        m_pressed = false;
        // The board replaces the whole column when it unfolds.
        if (clicked && m_clicked)
            QMetaObject::invokeMethod(parent(), m_clicked, Qt::QueuedConnection);
    }

private:
    // Rounded up so that the last fraction of a point still fits: a line height of 14.5 gives
    // 127.5, so 128.
    int naturalHeight() const
    {
        const QFontMetricsF metrics(Theme::font(12, QFont::DemiBold));
        return int(std::ceil(10 + 13 + 10 + metrics.height() + 10 + 60 + 10));
    }

    const CollapsedColumn &m_column;
    std::function<void()> m_clicked;
    bool m_pressed = false;
};

} // namespace

CollapsedColumn::CollapsedColumn(AppState &state, PageStatus status, int count, std::function<void()> expand,
                                 QWidget *parent)
    : PhaseDropTarget(state, status, parent), m_count(count), m_expand(std::move(expand))
{
    setObjectName(u"collapsedColumn"_s);
    setFixedWidth(BoardView::collapsedWidth);
    auto *column = Box::column(this, 0);
    m_strip = new Strip(*this, m_expand, this);
    column->addWidget(m_strip);
    // The stretch holds the strip at the top; the rest of the frame stays empty but still takes
    // drops.
    column->addStretch(1);
    setToolTip(help(status, count));
}

// The three texts go in with one arg() call, so a percent sign in a label is not taken for a
// placeholder.
QString CollapsedColumn::help(PageStatus status, int count)
{
    return u"%1: %2 %3. Clic para desplegar; también puedes soltar aquí una tarjeta."_s.arg(
        status.label(), QString::number(count), count == 1 ? u"spec"_s : u"specs"_s);
}

void CollapsedColumn::setCount(int count)
{
    if (count == m_count)
        return;
    // The count shows in two places: the tool tip is a stored text and must be set again, the
    // strip reads the new value when it paints.
    m_count = count;
    setToolTip(help(status(), count));
    m_strip->update();
}

// The strip paints the targeted look, so it is what gets redrawn.
void CollapsedColumn::targetedChanged()
{
    m_strip->update();
}

} // namespace tavorn
