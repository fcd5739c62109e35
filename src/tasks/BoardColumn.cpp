/*
 * Builds one open column of the board and keeps its card widgets in step with the pages given to
 * it. In setPages() the new data is stored, the card list settles how many cards to make, and
 * makeCards() reuses, revives or creates a widget for each and puts them in order. Scrolling or
 * resizing leads to growIfNearEnd(), which runs the same makeCards() over a longer stretch. Cards
 * in use are found through m_byID and m_order, while those taken out wait hidden in m_spare.
 */
#include "tasks/BoardColumn.h"

#include "app/AppState.h"
#include "pages/ListText.h"
#include "tasks/BoardCard.h"
#include "tasks/ColumnHeader.h"
#include "tasks/QuickAddField.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavorn {

namespace {

// Starts from the button's current palette, so that only the text colour changes and the other
// roles stay.
void colorButtonText(StyledButton *button, ColorPair color, double size)
{
    followTheme(button, [button, color, size] {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(color));
        button->setPalette(palette);
        button->setFont(Theme::font(size));
    });
}

} // namespace

// The order matters: the idea field is added to the card list, so the list must exist first, and
// setPages() at the end needs both the list and the count label from the header.
BoardColumn::BoardColumn(AppState &state, PageStatus status, QList<PageSummary> pages, QHash<QString, int> pulls,
                         qreal width, std::optional<QString> newIdeaArea, std::function<void()> collapse,
                         QWidget *parent)
    : PhaseDropTarget(state, status, parent), m_newIdeaArea(std::move(newIdeaArea)), m_collapse(std::move(collapse))
{
    setObjectName(u"boardColumn-"_s + status.rawValue());
    setColumnWidth(width);
    auto *column = Box::column(this, 8, {8, 8, 8, 8});
    column->addWidget(makeHeader());
    m_cards.emplace(this, batchSize, [this] { growIfNearEnd(); });
    if (status == PageStatus::research)
        makeIdeaField();
    column->addWidget(m_cards->scroll(), 1);

    setPages(std::move(pages), std::move(pulls));
}

QWidget *BoardColumn::makeHeader()
{
    const ColumnHeader made
        = ColumnHeader::make(this, u"columnHeader"_s, new StatusIcon(status(), 13), status().label());
    QWidget *header = made.row;
    m_count = made.count;
    if (m_collapse) {
        m_fold = new StyledButton(HoverButtonStyle(), QString(), header);
        m_fold->setObjectName(u"foldColumn"_s);
        m_fold->setSymbol(u"arrow.right.and.line.vertical.and.arrow.left"_s);
        m_fold->setSymbolSize(10);
        m_fold->setFixedSize(22, 22);
        m_fold->setToolTip(foldToolTip);
        m_fold->setAccessibleName(foldToolTip);
        colorButtonText(m_fold, Theme::textFaint, 10);
        // The board replaces this column when it folds: run the action once
        // the click has been handled.
        connect(m_fold, &StyledButton::clicked, this,
                [this] { QMetaObject::invokeMethod(this, m_collapse, Qt::QueuedConnection); });
        made.layout->addWidget(m_fold);
    }
    return header;
}

// The area is read when an idea is submitted, not when the field is made, so a later
// setNewIdeaArea() applies to the next idea.
void BoardColumn::makeIdeaField()
{
    m_quickAdd = new QuickAddField({.noun = u"Idea"_s,
                                    .label = u"Apuntar una idea"_s,
                                    .toolTip = ideaToolTip,
                                    .accessibleName = u"Apuntar una idea"_s,
                                    .placeholder = u"¿Qué se te ha ocurrido?"_s,
                                    .saveToolTip = QString(),
                                    .cancelToolTip = QString()},
                                   this);
    // The new spec may redraw the board, which keeps this column.
    connect(m_quickAdd, &QuickAddField::submitted, this,
            [this](const QString &title) { state().createIdea(title, m_newIdeaArea); });
    m_cards->addBelowCards(m_quickAdd);
}

// Does nothing in a column without the idea field, as save() does.
void BoardColumn::setAdding(bool adding)
{
    if (m_quickAdd)
        m_quickAdd->setAdding(adding);
}

void BoardColumn::save()
{
    if (m_quickAdd)
        m_quickAdd->save();
}

void BoardColumn::setColumnWidth(qreal width)
{
    setFixedWidth(int(std::lround(width)));
}

// The code is looked up in upper case, so the keys of m_pulls must be upper case too: a page with
// code "ab-3" finds its pull request under "AB-3". A page without a code gets none.
BoardCardModel BoardColumn::cardModel(const PageSummary &page) const
{
    std::optional<int> pull;
    if (const auto code = page.code()) {
        const auto found = m_pulls.constFind(code->toUpper());
        if (found != m_pulls.constEnd())
            pull = *found;
    }
    return BoardCardModel::of(state(), page, pull, &m_counts);
}

// The pages and pull requests are stored first because cardModel() reads them, and setCount() runs
// before makeCards() because it caps the number of cards at the new number of pages; a larger
// number left from a longer list would index past the end. The label counts all pages, including
// those whose cards are not made yet.
void BoardColumn::setPages(QList<PageSummary> pages, QHash<QString, int> pulls)
{
    m_pages = std::move(pages);
    m_pulls = std::move(pulls);
    m_cards->setCount(m_pages.size());
    makeCards();
    m_count->setText(QString::number(m_pages.size()));
}

// Expects each page id once in m_pages, since m_byID holds a single card per id.
void BoardColumn::makeCards()
{
    QHash<QUuid, BoardCard *> byID;
    QList<BoardCard *> ordered;
    ordered.reserve(m_cards->made());
    for (qsizetype i = 0; i < m_cards->made(); ++i) {
        const BoardCardModel model = cardModel(m_pages[i]);
        // Taking the card out of m_byID leaves there, after the loop, just the cards whose pages
        // are no longer shown.
        BoardCard *card = m_byID.take(model.page.id);
        if (!card)
            card = takeSpare(model.page.id);
        if (card)
            card->setModel(model);
        else
            card = new BoardCard(state(), model, m_cards->content());
        byID.insert(model.page.id, card);
        ordered.append(card);
    }
    // Cards no longer shown are kept hidden, so that widening a search back
    // shows them again without making them anew (and a drag or menu that
    // moved one may still be running).
    for (BoardCard *gone : std::as_const(m_byID)) {
        m_cards->remove(gone);
        m_spare.append(gone);
    }
    // Beyond the limit the cards set aside longest ago go first. They are deleted later, not at
    // once, because one may still be handling an event.
    while (m_spare.size() > spareLimit)
        m_spare.takeFirst()->deleteLater();
    // The cards still in the list, in its order.
    QList<BoardCard *> placed;
    // From old order A, B, C and new order C, A, D, `placed` becomes A, C: what is still in the
    // layout, in the order it has there. New and revived cards are missing from it because m_order
    // did not hold them. A card just handed to deleteLater() can still be read here, as its
    // deletion waits for the event loop.
    for (BoardCard *card : std::as_const(m_order)) {
        if (byID.value(card->pageID()) == card)
            placed.append(card);
    }
    m_byID = byID;
    m_cards->place(placed, ordered);
    m_order = ordered;
}

// Removes the card from the spares as it returns it, so the limit cannot delete one that is in use
// again. Returns null when the page has no spare.
BoardCard *BoardColumn::takeSpare(const QUuid &pageID)
{
    for (qsizetype i = 0; i < m_spare.size(); ++i) {
        if (m_spare[i]->pageID() == pageID)
            return m_spare.takeAt(i);
    }
    return nullptr;
}

void BoardColumn::growIfNearEnd()
{
    if (m_cards->grow(m_pages.size()))
        makeCards();
}

void BoardColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), isTargeted());
}

void BoardColumn::resizeEvent(QResizeEvent *event)
{
    // A resize can come before the constructor has made the list, hence the test. A taller column
    // may show the end of the cards made so far, so the check for more is asked for again.
    PhaseDropTarget::resizeEvent(event);
    if (m_cards)
        m_cards->postGrow();
}

} // namespace tavorn
