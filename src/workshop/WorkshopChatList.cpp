/*
 * Lays the entries out in a column by their heights and makes widgets only near the view.
 * setEntries compares new and old entries index by index, so an unchanged one keeps its widget and
 * height, while a changed one gets an estimate until layOut measures it. New entries, scrolling
 * and resizing lead to layOut. Since layOut moves the scroll bar, which calls back through
 * scrollContentsBy, m_layingOut stops it from running inside itself. m_entries, m_heights and
 * m_measured share one index and must keep the same length.
 */
#include "workshop/WorkshopChatList.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/Spinner.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "workshop/WorkshopBubble.h"
#include "workshop/WorkshopLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int padding = 18;
constexpr int spacing = 10;
// Room on the far side of a bubble.
constexpr int bubbleGap = 50;
// Between the lines of a reply's steps.
constexpr int stepSpacing = 2;

using Kind = WorkshopChatEntry::Kind;

// The last message's text and number of steps: what scrolls the list to its
// end when it changes.
struct LastMessage
{
    QUuid id;
    QString text;
    qsizetype steps = 0;

    friend bool operator==(const LastMessage &, const LastMessage &) = default;
};

// Walks back from the end. Progress rows and notes have a null ID and are passed over, so they do
// not count as a new message. A steps block and the bubble after it share their message's ID, so
// both are gathered before the next ID ends the walk.
std::optional<LastMessage> lastMessage(const QList<WorkshopChatEntry> &entries)
{
    std::optional<LastMessage> last;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->messageID.isNull())
            continue;
        if (last && last->id != entry->messageID)
            break;
        if (!last)
            last = LastMessage{entry->messageID, {}, 0};
        if (entry->kind == Kind::bubble)
            last->text = entry->text;
        else
            last->steps = entry->steps.size();
    }
    return last;
}

// One line per step; a long command is cut with "…" and shows whole as its
// tool tip.
QWidget *steps(const WorkshopChatEntry &entry, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(u"steps"_s);
    auto *column = Box::column(block, stepSpacing, {4, 0, 0, 0});
    for (const QString &step : entry.steps) {
        auto *line = new ElidedLabel(u"✓ "_s + step, block);
        line->setObjectName(u"stepLine"_s);
        line->setTextFormat(Qt::PlainText);
        followTheme(line, [line] {
            line->setFont(WorkshopLook::mono(11.5));
            setLabelColor(line, Theme::textFaint);
        });
        column->addWidget(line);
    }
    return block;
}

QWidget *progress(const WorkshopChatEntry &entry, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"progress"_s);
    auto *line = Box::row(row, 6);
    auto *spinner = new Spinner(16, row);
    line->addWidget(spinner);
    auto *label = themedLabel(entry.text, 13, QFont::Normal, Theme::textFaint, row);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(u"step"_s);
    line->addWidget(label, 1);
    followTheme(spinner, [spinner] {
        QPalette palette = spinner->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textFaint));
        spinner->setPalette(palette);
    });
    return row;
}

QWidget *note(const WorkshopChatEntry &entry, QWidget *parent)
{
    auto *label = themedLabel(entry.text, 12, QFont::Normal, Theme::textMuted, parent);
    label->setObjectName(u"note"_s);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

WorkshopChatList::WorkshopChatList(AppState &state, QWidget *parent) : QAbstractScrollArea(parent), m_state(state)
{
    setObjectName(u"chatList"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
}

void WorkshopChatList::setEntries(const QList<WorkshopChatEntry> &entries)
{
    const std::optional<LastMessage> before = lastMessage(m_entries);
    const bool first = m_entries.isEmpty();
    const QList<WorkshopChatEntry> old = std::exchange(m_entries, entries);
    const int width = std::max(1, contentWidth());
    m_heights.resize(m_entries.size());
    m_measured.resize(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // Compared by position: an entry added at the end leaves the earlier ones alone, while one
        // put in at the front shifts the rest, so those that differ from what stood at their index
        // are made again.
        if (i < old.size() && old[i] == m_entries[i])
            continue;
        if (QWidget *widget = m_widgets.take(i))
            delete widget;
        m_heights[i] = estimate(m_entries[i], width);
        m_measured[i] = false;
    }
    for (qsizetype i = m_entries.size(); i < old.size(); ++i) {
        if (QWidget *widget = m_widgets.take(i))
            delete widget;
    }
    const std::optional<LastMessage> after = lastMessage(m_entries);
    // Steps count by number only, so a step reworded in place leaves the scroll position as it is.
    if (!first && after && before != after)
        m_stickToEnd = true;
    layOut();
    if (m_stickToEnd)
        scrollToEnd();
}

QList<QWidget *> WorkshopChatList::shownWidgets() const
{
    // The hash keeps no order; sorted keys give the widgets from top to bottom.
    QList<qsizetype> indices = m_widgets.keys();
    std::ranges::sort(indices);
    QList<QWidget *> widgets;
    for (const qsizetype index : indices)
        widgets.append(m_widgets.value(index));
    return widgets;
}

void WorkshopChatList::scrollToEnd()
{
    m_stickToEnd = false;
    // Measuring the last entries changes the end: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        const int end = verticalScrollBar()->maximum();
        // Holds back the layOut that scrollContentsBy would start, so each round lays out once, at
        // the end it has just scrolled to.
        m_layingOut = true;
        verticalScrollBar()->setValue(end);
        m_layingOut = false;
        layOut();
        if (verticalScrollBar()->maximum() == end)
            break;
    }
}

void WorkshopChatList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layOut();
}

void WorkshopChatList::scrollContentsBy(int, int)
{
    if (!m_layingOut)
        layOut();
}

// layOut works with widths of at least 1, so -1 matches none of them and its next run makes and
// measures the widgets anew. Nothing is laid out here.
bool WorkshopChatList::viewportEvent(QEvent *event)
{
    // A new font or text size changes every height.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_measuredWidth = -1;
    return QAbstractScrollArea::viewportEvent(event);
}

QWidget *WorkshopChatList::make(const WorkshopChatEntry &entry)
{
    switch (entry.kind) {
    case Kind::bubble:
        return new WorkshopBubble(m_state, entry.text, entry.fromTavorn, viewport());
    case Kind::steps:
        return steps(entry, viewport());
    case Kind::progress:
        return progress(entry, viewport());
    case Kind::note:
        return note(entry, viewport());
    }
    return nullptr;
}

int WorkshopChatList::estimate(const WorkshopChatEntry &entry, int width) const
{
    const QFontMetrics metrics(Theme::font(13));
    switch (entry.kind) {
    case Kind::bubble: {
        // With a width of 600 and an average character of 7 pixels, 524 pixels hold about 74.9
        // characters, so 200 characters take 3 lines, and each line feed adds one. The lower
        // bounds keep the divisors positive in a very narrow view.
        const double textWidth = std::max(40, width - bubbleGap - 26);
        const double chars = std::max(1.0, textWidth / std::max(1, metrics.averageCharWidth()));
        const qsizetype breaks = entry.text.count(u'\n');
        const int lines = int(std::ceil(double(entry.text.size()) / chars)) + int(breaks);
        return 20 + 3 + QFontMetrics(Theme::font(11)).lineSpacing() + std::max(1, lines) * metrics.lineSpacing();
    }
    case Kind::steps:
        return int(entry.steps.size()) * (QFontMetrics(WorkshopLook::mono(11.5)).height() + stepSpacing) - stepSpacing;
    case Kind::progress:
        return std::max(16, metrics.lineSpacing());
    case Kind::note:
        return QFontMetrics(Theme::font(12)).lineSpacing();
    }
    return metrics.lineSpacing();
}

int WorkshopChatList::contentWidth() const
{
    return viewport()->width() - 2 * padding;
}

void WorkshopChatList::layOut()
{
    if (m_layingOut)
        return;
    m_layingOut = true;
    const int width = std::max(1, contentWidth());
    // The old heights stay as estimates for the new width; clearing the marks has each one
    // measured again once it comes near the view.
    if (width != m_measuredWidth) {
        // Bubbles fit their width when made.
        m_measuredWidth = width;
        std::ranges::fill(m_measured, false);
        qDeleteAll(m_widgets);
        m_widgets.clear();
    }
    const qsizetype count = m_entries.size();
    QList<int> tops(count);
    // Heights of 40 and 60 give tops of 18 and 68 and a total of 147: the last spacing comes off,
    // the lower padding and one pixel go on. Tops do not follow a changed height by themselves, so
    // this must run again after measuring.
    const auto place = [&] {
        int y = padding;
        for (qsizetype i = 0; i < count; ++i) {
            tops[i] = y;
            y += m_heights[i] + spacing;
        }
        return count ? y - spacing + padding + 1 : 2 * padding + 1;
    };
    int total = place();
    QScrollBar *bar = verticalScrollBar();
    const int viewHeight = viewport()->height();

    // The first entry in view stays where it is while entries above it take
    // their measured heights.
    int scroll = bar->value();
    qsizetype anchor = 0;
    while (anchor + 1 < count && tops[anchor] + m_heights[anchor] <= scroll)
        ++anchor;
    // Negative when the view starts above the anchor: at scroll 0 the first top is 18 and the
    // offset -18, which keeps the view at the very top.
    const int anchorOffset = count ? scroll - tops[anchor] : 0;

    qsizetype from = 0;
    qsizetype to = 0;
    // Measured heights move the tops and can bring other entries into range, so the range is found
    // again until a round changes no height. The limit of four bounds the work.
    for (int round = 0; round < 4; ++round) {
        // A view 500 high at scroll 1000 covers 500 to 2000: one view's height above it and one
        // below.
        const int low = scroll - viewHeight;
        const int high = scroll + 2 * viewHeight;
        from = 0;
        while (from < count && tops[from] + m_heights[from] < low)
            ++from;
        to = from;
        bool changed = false;
        while (to < count && tops[to] <= high) {
            QWidget *&widget = m_widgets[to];
            if (!widget)
                widget = make(m_entries[to]);
            if (!m_measured[to]) {
                const int height
                    = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
                changed = changed || height != m_heights[to];
                m_heights[to] = height;
                m_measured[to] = true;
            }
            ++to;
        }
        if (!changed)
            break;
        total = place();
        if (count)
            scroll = tops[anchor] + anchorOffset;
    }

    // An earlier round may have made widgets that the final range leaves out; they go here along
    // with those scrolled away.
    for (auto it = m_widgets.begin(); it != m_widgets.end();) {
        if (it.key() < from || it.key() >= to) {
            delete it.value();
            it = m_widgets.erase(it);
        } else {
            ++it;
        }
    }
    bar->setRange(0, std::max(0, total - viewHeight));
    bar->setPageStep(viewHeight);
    bar->setValue(scroll);
    // Read back because the bar clamps the value to its range; placing by the unclamped one would
    // set the widgets off from the bar.
    scroll = bar->value();
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        it.value()->setGeometry(padding, tops[it.key()] - scroll, width, m_heights[it.key()]);
        it.value()->show();
    }
    m_layingOut = false;
}

} // namespace tavorn
