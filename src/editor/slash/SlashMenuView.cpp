/*
 * Draws the slash menu and turns clicks into choices on the model. rows() is the shared source of
 * geometry: it stacks section headers and items in content coordinates, and painting, hit tests
 * and rowRect() subtract m_offset to reach widget coordinates. A change in the model scrolls the
 * highlighted row into view and repaints. A row's item number indexes the model's items(), so the
 * rows and the items used together must come from the same state of the model.
 */
#include "editor/slash/SlashMenuView.h"

#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int menuWidth = 250;
constexpr int rowHeight = 30;
constexpr int padding = 6;
// Where a row's title starts: the padding, the symbol's box and the gap.
constexpr int titleLeft = 8 + 18 + 10;

} // namespace

SlashMenuView::SlashMenuView(SlashMenuModel *model, QWidget *textView)
    : QWidget(textView->window()), m_model(model), m_textView(textView)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The offset is settled before the repaint is asked for, since painting reads it.
    connect(model, &SlashMenuModel::changed, this, [this] {
        scrollToSelection();
        QWidget::update();
    });
}

QList<SlashMenuView::Row> SlashMenuView::rows() const
{
    QList<Row> out;
    if (!m_model)
        return out;
    const QList<SlashItem> items = m_model->items();
    int y = padding;
    for (int i = 0; i < items.size(); ++i) {
        // A header goes wherever a module meets a fixed item, and before the first row. With a
        // header font 14 high, the first header takes 6 to 28, its items start at 29 and 60, and a
        // second header would start at 91, with 8 instead of 4 above its text to set the sections
        // apart.
        if (i == 0 || items[i].isModule() != items[i - 1].isModule()) {
            const int top = i == 0 ? 4 : 8;
            const int height = top + QFontMetrics(Theme::font(11)).height() + 4;
            out.append({-1, items[i].isModule() ? u"Módulos"_s : u"Insertar"_s, y, height});
            y += height + 1;
        }
        out.append({i, QString(), y, rowHeight});
        y += rowHeight + 1;
    }
    return out;
}

QSize SlashMenuView::sizeHint() const
{
    const int n = m_model ? int(m_model->items().size()) : 0;
    // Estimated from the item count rather than summed from rows(): 5 items ask for 219, while 10
    // would need 374 and are cut to 360, leaving the rest to scrolling.
    return {menuWidth, qMin(31 * n + 64, 360)};
}

// Empty when no row has this index, or when the model is gone. Pass an item's index: -1 would
// match the first header.
QRect SlashMenuView::rowRect(int index) const
{
    for (const Row &row : rows()) {
        if (row.item == index)
            return QRect(padding, row.top - m_offset, menuWidth - 2 * padding, row.height);
    }
    return {};
}

// Prefers the place below the anchor and moves above only if the whole list fits there. In a
// parent 600 high, with an anchor from 427 to 446, a list of 360 has 150 below and 423 above, so
// it goes to y = 63.
void SlashMenuView::place(QRect anchor)
{
    if (!m_textView)
        return;
    auto *edit = qobject_cast<QTextEdit *>(m_textView.data());
    QWidget *viewport = edit ? edit->viewport() : m_textView.data();
    const QPoint below = viewport->mapTo(parentWidget(), anchor.bottomLeft() + QPoint(0, 4));
    const int aboveEdge = viewport->mapTo(parentWidget(), anchor.topLeft()).y() - 4;
    const QSize wanted = sizeHint();
    const int room = parentWidget()->height() - below.y();
    // The inner qMax keeps the upper bound from falling under 0 in a parent narrower than the
    // menu.
    QPoint at(qBound(0, below.x(), qMax(0, parentWidget()->width() - menuWidth)), below.y());
    int height = wanted.height();
    if (room < height && aboveEdge >= height) {
        at.setY(aboveEdge - height);
    } else if (room < height) {
        // Neither side has the whole list: the side with more room, shorter.
        if (aboveEdge > room) {
            height = aboveEdge;
            at.setY(0);
        } else {
            // An anchor at or past the parent's bottom edge leaves no room at all; the height
            // still stays positive.
            height = qMax(room, 1);
        }
    }
    resize(menuWidth, height);
    // Has to follow resize(), because it measures against the new height().
    scrollToSelection();
    move(at);
}

void SlashMenuView::scrollToSelection()
{
    if (!m_model)
        return;
    const QList<Row> all = rows();
    for (const Row &row : all) {
        if (row.item != m_model->selection())
            continue;
        // Scrolls just far enough to bring the row inside the padding. At a height of 200 and
        // offset 0, a row from 215 to 245 sets the offset to 51, which puts its bottom at 194.
        if (row.top - m_offset < padding)
            m_offset = row.top - padding;
        else if (row.top + row.height - m_offset > height() - padding)
            m_offset = row.top + row.height - height() + padding;
    }
    m_offset = qMax(0, m_offset);
}

void SlashMenuView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset centres the one-pixel border on whole pixels, keeping it sharp and
    // inside the widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(frame, Theme::color(Theme::raised));
    painter.setPen(QPen(Theme::color(Theme::borderStrong), 1));
    painter.drawPath(frame);
    painter.setClipPath(frame);
    if (!m_model)
        return;
    const QList<SlashItem> items = m_model->items();
    for (const Row &row : rows()) {
        const QRect box(padding, row.top - m_offset, menuWidth - 2 * padding, row.height);
        if (box.bottom() < 0 || box.top() > height())
            continue;
        if (row.item < 0) {
            painter.setFont(Theme::font(11));
            painter.setPen(Theme::color(Theme::textFaint));
            painter.drawText(box.adjusted(8, 0, -8, -4), Qt::AlignLeft | Qt::AlignBottom, row.header);
            continue;
        }
        const SlashItem &item = items[row.item];
        const bool highlighted = row.item == m_model->selection();
        if (highlighted) {
            QPainterPath fill;
            fill.addRoundedRect(box, 6, 6);
            painter.fillPath(fill, Theme::color(Theme::selected));
        }
        // Set before the symbol is painted, which takes its colour from this pen.
        painter.setPen(Theme::color(highlighted ? Theme::textStrong : Theme::textBody));
        const qreal symbolSize = Theme::s(12);
        const QRectF symbolBox(box.left() + 8, box.center().y() - symbolSize / 2, 18, symbolSize);
        Symbols::paint(painter, symbolBox, item.symbol, painter.pen().color());
        painter.setFont(Theme::font(13));
        painter.drawText(box.adjusted(titleLeft, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         shownTitle(item.title, painter.font()));
    }
}

QString SlashMenuView::shownTitle(const QString &title, const QFont &font)
{
    // Must equal the width paintEvent() gives the title, 250 - 12 - 36 - 8 = 194, or titles would
    // be cut too early or run past the row.
    const int width = menuWidth - 2 * padding - titleLeft - 8;
    return QFontMetrics(font).elidedText(title, Qt::ElideRight, width);
}

bool SlashMenuView::event(QEvent *event)
{
    // A cut title shows whole in a tool tip.
    if (event->type() != QEvent::ToolTip || !m_model)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QList<SlashItem> items = m_model->items();
    for (const Row &row : rows()) {
        const QRect box(padding, row.top - m_offset, menuWidth - 2 * padding, row.height);
        if (row.item >= 0 && box.contains(help->pos())) {
            const QString &title = items[row.item].title;
            if (shownTitle(title, Theme::font(13)) != title) {
                // Passing the row's box makes the tip vanish once the mouse leaves that row.
                QToolTip::showText(help->globalPos(), title, this, box);
                return true;
            }
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

void SlashMenuView::mousePressEvent(QMouseEvent *event)
{
    if (!m_model)
        return;
    const QList<SlashItem> items = m_model->items();
    for (const Row &row : rows()) {
        if (row.item < 0)
            continue;
        const QRect box(padding, row.top - m_offset, menuWidth - 2 * padding, row.height);
        if (box.contains(event->position().toPoint())) {
            m_model->choose(items[row.item]);
            return;
        }
    }
}

// A usual wheel notch of 120 moves the list by 30. With content 400 high in a height of 360, the
// first notch down gives offset 30 and the second stops at 40; content that fits stays at 0.
void SlashMenuView::wheelEvent(QWheelEvent *event)
{
    const QList<Row> all = rows();
    const int content = all.isEmpty() ? 0 : all.last().top + all.last().height + padding;
    m_offset = qBound(0, m_offset - event->angleDelta().y() / 4, qMax(0, content - height()));
    QWidget::update();
}

} // namespace tavorn
