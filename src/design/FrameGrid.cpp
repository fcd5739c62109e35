/*
 * Shows a file's frames as a scrolling grid in which just the cards near the visible part exist as
 * widgets. setFile() stores the data, relayout() turns card heights into rectangles, and
 * fillView() creates and deletes cards to match the scroll position. Resizing runs relayout(),
 * while scrolling needs fillView() alone. m_cards is keyed by position in m_layout.cards, so its
 * keys mean something only for the file that layout was made from.
 */
#include "design/FrameGrid.h"

#include "app/AppState.h"
#include "design/DesignImage.h"
#include "design/DesignState.h"
#include "design/FrameCard.h"
#include "services/production/ProductionState.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Used both for measuring in relayout() and for drawing in the canvas. The two must agree, or the
// text won't fit the height reserved for it.
QFont headerFont()
{
    return Theme::font(13, QFont::DemiBold);
}
QFont errorFont()
{
    return Theme::font(Theme::TextStyle::callout);
}

} // namespace

// Draws the page names and the error line; the cards are its children.
class FrameGrid::Canvas final : public QWidget
{
public:
    explicit Canvas(FrameGrid &grid) : QWidget(&grid), m_grid(grid) { }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const FrameGridLayout &layout = m_grid.m_layout;
        if (m_grid.m_error && !layout.errorLine.isEmpty()) {
            const QRect line = layout.errorLine;
            const int symbol = Theme::s(12);
            Symbols::paint(painter, QRectF(line.left(), line.center().y() - symbol / 2.0, symbol, symbol),
                           u"exclamationmark.triangle", Theme::color(Theme::textMuted));
            painter.setFont(errorFont());
            painter.setPen(Theme::color(Theme::textMuted));
            painter.drawText(
                line.adjusted(symbol + 6, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine,
                painter.fontMetrics().elidedText(*m_grid.m_error, Qt::ElideRight, line.width() - symbol - 6));
        }
        painter.setFont(headerFont());
        painter.setPen(Theme::color(Theme::textMuted));
        for (const FrameGridLayout::Header &header : layout.headers) {
            if (!header.rect.intersects(event->rect()))
                continue;
            // The section is an index into the file's pages, so m_layout and m_file have to
            // describe the same file whenever this paints.
            const QString name = m_grid.m_file.pages[header.section].name;
            painter.drawText(header.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             painter.fontMetrics().elidedText(name, Qt::ElideRight, header.rect.width()));
        }
    }

private:
    FrameGrid &m_grid;
};

FrameGrid::FrameGrid(AppState &state, const QString &fileKey, QWidget *parent)
    : QScrollArea(parent), m_state(state), m_fileKey(fileKey), m_canvas(new Canvas(*this))
{
    setFrameShape(QFrame::NoFrame);
    // relayout() sets the canvas's size itself; a resizable widget would be sized by the scroll
    // area instead.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(m_canvas);
    m_noFrames = themedLabel(u"Este archivo no tiene marcos."_s, 13, QFont::Normal, Theme::textFaint, m_canvas);
    m_noFrames->setObjectName(u"noFrames"_s);
    m_noFrames->hide();
    // These calls come after setWidget(), which turns background filling on for the widget it is
    // given.
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FrameGrid::fillView);
}

void FrameGrid::setFile(const FigmaFile &file, const std::optional<QString> &error)
{
    m_file = file;
    m_error = error;
    m_chips.clear();
    // Fetched once for the whole file and then matched against each frame's name. The result is
    // one flag per frame, and relayout() uses it to choose the card's height.
    const QList<PageSummary> pages = m_state.pages();
    for (const FigmaPage &page : std::as_const(m_file.pages)) {
        QList<bool> cites;
        cites.reserve(page.frames.size());
        for (const FigmaFrame &frame : page.frames)
            cites.append(!ProductionState::citedPages(frame.name, pages).isEmpty());
        m_chips.append(cites);
    }
    // The old cards must go before relayout(). Their keys could also be valid in the new layout,
    // and fillView() would then keep a card that shows a frame of the former file.
    qDeleteAll(m_cards);
    m_cards.clear();
    relayout();
}

// Gives the cards that exist now, which are those near the view, not one for each frame of the
// file.
QList<FrameCard *> FrameGrid::cards() const
{
    return m_cards.values();
}

void FrameGrid::refreshPictures()
{
    // This local keeps the data alive for the iterators below. A card with no image gets an empty
    // URL, so a picture that is no longer listed doesn't stay on it.
    const auto files = m_state.design().design();
    const auto found = files.constFind(m_fileKey);
    for (FrameCard *card : std::as_const(m_cards)) {
        std::optional<QUrl> url;
        if (found != files.cend()) {
            if (const auto image = found->images.constFind(card->frame().id); image != found->images.cend())
                url = *image;
        }
        card->picture()->setUrl(url);
        card->picture()->setPlaceholderText(FrameCard::missingPictureText(m_state, m_fileKey, card->frame().id));
    }
}

// Recreates the cards near the view at their present places; the layout isn't computed again.
void FrameGrid::rebuildCards()
{
    qDeleteAll(m_cards);
    m_cards.clear();
    fillView();
}

void FrameGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void FrameGrid::relayout()
{
    QList<QList<int>> heights;
    for (const QList<bool> &page : std::as_const(m_chips)) {
        QList<int> cards;
        cards.reserve(page.size());
        for (const bool chips : page)
            cards.append(FrameCard::heightFor(chips));
        heights.append(cards);
    }
    const int header = QFontMetrics(headerFont()).height();
    // The line must hold both the text and the symbol, so the taller one counts. With no error it
    // takes no height.
    const int error = m_error ? std::max(QFontMetrics(errorFont()).height(), Theme::s(12)) : 0;
    const FrameGridLayout layout = FrameGridLayout::of(viewport()->width(), heights, header, error);
    // Compared before m_layout is overwritten. When these values are unchanged, the existing cards
    // are left where they are.
    const bool moved = layout.columns != m_layout.columns || layout.columnWidth != m_layout.columnWidth
        || layout.height != m_layout.height || layout.cards.size() != m_layout.cards.size();
    m_layout = layout;
    int height = m_layout.height;
    m_noFrames->setVisible(m_file.pages.isEmpty());
    if (m_file.pages.isEmpty()) {
        const int margin = FrameGridLayout::margin;
        // QRect::bottom() is the last row inside the rectangle, hence the 1: a line at 20 with
        // height 16 has its bottom at 35, and the next free row is 36.
        const int top = m_layout.errorLine.isEmpty() ? margin : m_layout.errorLine.bottom() + 1 + margin;
        const int line = m_noFrames->sizeHint().height();
        m_noFrames->setGeometry(margin, top, std::max(0, viewport()->width() - 2 * margin), line);
        height = std::max(height, top + line + margin);
    }
    // A new height can show or hide the scroll bar. That changes the viewport's width and can
    // bring control back into relayout() through resizeEvent().
    m_canvas->resize(viewport()->width(), height);
    if (moved) {
        for (auto card = m_cards.cbegin(); card != m_cards.cend(); ++card)
            card.value()->setGeometry(m_layout.cards[card.key()].rect);
    }
    m_canvas->update();
    fillView();
}

void FrameGrid::fillView()
{
    const int top = verticalScrollBar()->value();
    const int reach = viewport()->height();
    // One viewport height is added above and below. Scrolled to 1000 in a view 600 high, it covers
    // 400 to 2200, so short scrolls find their cards ready. At the top the rectangle starts above
    // zero, where there are no cards.
    const QRect wanted(0, top - reach, m_canvas->width(), 3 * reach);
    const QList<int> shown = m_layout.cardsIn(wanted);
    const QSet<int> keep(shown.cbegin(), shown.cend());
    for (auto card = m_cards.begin(); card != m_cards.end();) {
        if (keep.contains(card.key())) {
            ++card;
            continue;
        }
        // erase() returns the next entry, so the iterator is advanced by hand just for the cards
        // that stay.
        delete card.value();
        card = m_cards.erase(card);
    }
    for (const int index : shown) {
        // Cards already present are kept as they are, so scrolling doesn't rebuild what is on
        // screen.
        if (m_cards.contains(index))
            continue;
        const FrameGridLayout::Card &place = m_layout.cards[index];
        const FigmaFrame &frame = m_file.pages[place.section].frames[place.index];
        auto *card = new FrameCard(m_state, m_fileKey, frame, m_canvas);
        card->setGeometry(place.rect);
        // Copied because frame refers into m_file, which setFile() replaces; the connection must
        // not hold that reference.
        const QString id = frame.id;
        connect(card, &FrameCard::opened, this, [this, id] { Q_EMIT frameOpened(id); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        m_cards.insert(index, card);
    }
}

} // namespace tavorn
