/*
 * Builds a message bubble and places its parts by hand. The sizes come from geometryFor, which
 * measures the text for a row width and keeps the last result; heightForWidth, sizeHint and
 * resizeEvent share it, so asking for the height and then resizing to the same width measures
 * once. The Markdown is fixed at construction, so the kept result is checked against the width and
 * the text's font alone.
 */
#include "workshop/WorkshopBubble.h"

#include "ui/style/RoundedBox.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "workshop/WorkshopBubbleText.h"

#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Room on the far side of a bubble, and the row's spacing before it.
constexpr int gap = 50;
constexpr int gapSpacing = 6;
constexpr int inset = 10;
constexpr int authorSpacing = 3;

} // namespace

WorkshopBubble::WorkshopBubble(AppState &state, const QString &markdown, bool fromTavorn, QWidget *parent)
    : QWidget(parent), m_fromTavorn(fromTavorn)
{
    setObjectName(fromTavorn ? u"tavornBubble"_s : u"personBubble"_s);
    m_body = new RoundedBox(fromTavorn ? Theme::raised : Theme::selected, fromTavorn ? 0.55 : 1, Theme::border, 0, 10,
                            this);
    m_author = themedLabel(fromTavorn ? u"Tavorn"_s : u"Tú"_s, 11, QFont::DemiBold,
                           fromTavorn ? Theme::accent : Theme::textFaint, m_body);
    m_text = new WorkshopBubbleText(state, markdown, m_body);
    m_text->setObjectName(u"messageText"_s);
    followTheme(m_text, [text = m_text] {
        text->setFont(Theme::font(13));
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::text));
        palette.setColor(QPalette::Link, Theme::color(Theme::accent));
        text->setPalette(palette);
    });
}

int WorkshopBubble::heightForWidth(int width) const
{
    return geometryFor(width).body.height();
}

QSize WorkshopBubble::sizeHint() const
{
    // A row with no width yet is measured as if it were 400 wide.
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

void WorkshopBubble::resizeEvent(QResizeEvent *)
{
    const Geometry &geometry = geometryFor(width());
    m_body->setGeometry(geometry.body);
    m_author->setGeometry(geometry.author);
    m_text->setGeometry(geometry.text);
}

const WorkshopBubble::Geometry &WorkshopBubble::geometryFor(int width) const
{
    if (m_geometry.width == width && m_geometry.font == m_text->font())
        return m_geometry;
    // At a width of 400 the text gets 400 - 50 - 6 - 20 = 324. The floor of 40 keeps it positive
    // in a very narrow row.
    const int room = std::max(40, width - gap - gapSpacing - 2 * inset);
    const WorkshopBubbleText::Measure text = m_text->measure(room);
    // As wide as the longest line, a little more so it never wraps again.
    const int textWidth = text.wrapped ? room : std::min(room, text.idealWidth + 2);
    const QSize author = m_author->sizeHint();
    // With an author 20 wide and a longest line of 100, the text takes 102 and the body 122; the
    // person's bubble in a row of 400 then starts at 278.
    const int bodyWidth = std::min(std::max(author.width(), textWidth), room) + 2 * inset;
    const int bodyHeight = inset + author.height() + authorSpacing + text.height + inset;
    const int x = m_fromTavorn ? 0 : width - bodyWidth;
    const int inner = bodyWidth - 2 * inset;
    // The author and the text are children of the body, so their rectangles start from its corner,
    // not the row's.
    m_geometry
        = {width, m_text->font(), QRect(x, 0, bodyWidth, bodyHeight), QRect(inset, inset, inner, author.height()),
           QRect(inset, inset + author.height() + authorSpacing, inner, text.height)};
    return m_geometry;
}

} // namespace tavorn
