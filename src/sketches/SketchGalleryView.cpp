/*
 * Shows either an empty notice or a scrolling grid of cards, and moves between the two as the
 * model changes. Signals from the state post a redraw, which builds a new model, stops if it
 * equals the last one, and otherwise reuses the cards whose entry is the same. Scrolling, resizing
 * and redrawing all end in updatePreviews(), which limits how many web views are alive at once. A
 * click goes back to the state, which selects the page.
 */
#include "sketches/SketchGalleryView.h"

#include "app/AppState.h"
#include "pages/ListEmpty.h"
#include "sketches/SketchGalleryCard.h"
#include "ui/style/AdaptiveGridLayout.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ScreenBar.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

SketchGalleryView::SketchGalleryView(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_redraw(this, [this] { redraw(); })
{
    setObjectName(u"sketchGallery"_s);
    auto *column = Box::column(this, 0);
    column->addWidget(
        new ScreenBar(u"Bocetos"_s, new SymbolView(u"pencil.and.scribble"_s, 12, Theme::textMuted), nullptr, this));
    // Page changes, list changes and a new product share one handler, as any of them can alter the
    // cards; redraw() finds out whether they did.
    const auto post = [this] { m_redraw.post(); };
    connect(&state, &AppState::storePagesChanged, this, post);
    connect(&state, &AppState::storePageListChanged, this, post);
    connect(&state, &AppState::selectedProductIDChanged, this, post);
    redraw();
}

// Read from the grid because the hash has no order. The cast relies on showGrid() putting nothing
// but cards in the grid.
QList<SketchGalleryCard *> SketchGalleryView::cards() const
{
    QList<SketchGalleryCard *> cards;
    if (m_grid) {
        for (int i = 0; i < m_grid->count(); ++i)
            cards.append(static_cast<SketchGalleryCard *>(m_grid->itemAt(i)->widget()));
    }
    return cards;
}

void SketchGalleryView::redraw()
{
    m_redraw.done();
    SketchGalleryModel next = SketchGalleryModel::of(m_state);
    // m_drawn matters for the first call: a product without sketches gives a model equal to the
    // default one, and without the flag the empty notice would not appear.
    if (m_drawn && next == m_model)
        return;
    m_drawn = true;
    m_model = std::move(next);
    if (m_model.cards.isEmpty())
        showEmpty();
    else
        showGrid();
}

// Deleting the content also deletes the scroll area's grid and cards, so the pointers and the hash
// must be cleared with it. Otherwise showGrid() would reuse dead cards. A null m_scroll also tells
// updatePreviews() that there is nothing to do.
void SketchGalleryView::showEmpty()
{
    delete m_content;
    m_scroll = nullptr;
    m_grid = nullptr;
    m_cards.clear();
    m_content = new ListEmpty(SketchGalleryModel::emptyTitle, SketchGalleryModel::emptyDetail,
                              new SymbolView(u"pencil.and.scribble"_s, 28, Theme::textFaint), nullptr, this);
    layout()->addWidget(m_content);
}

void SketchGalleryView::showGrid()
{
    // Built only for the first grid or after the empty notice; later redraws keep the scroll area
    // and so its position.
    if (!m_scroll) {
        delete m_content;
        m_scroll = new QScrollArea(this);
        m_content = m_scroll;
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_scroll->viewport()->setAutoFillBackground(false);
        auto *inside = new QWidget(m_scroll);
        m_grid = new AdaptiveGridLayout(minimumColumn, 16, inside);
        m_grid->setContentsMargins(28, 28, 28, 28);
        m_scroll->setWidget(inside);
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &SketchGalleryView::updatePreviews);
        layout()->addWidget(m_scroll);
    }
    // Cards whose face did not change stay, with their previews.
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    // Deleting a layout item leaves its widget alive, so the old cards are still in m_cards. Each
    // one reused is taken out, and what remains at the end belongs to no entry and is deleted.
    // With old cards A, B, C and a new model of changed C, then A: C is rebuilt, A is kept with
    // its preview, B goes.
    QHash<QUuid, SketchGalleryCard *> kept;
    for (const SketchGalleryModel::Card &card : m_model.cards) {
        SketchGalleryCard *widget = m_cards.take(card.specID);
        if (widget && !(widget->card() == card)) {
            delete widget;
            widget = nullptr;
        }
        if (!widget) {
            widget = new SketchGalleryCard(m_state, card, m_scroll->widget());
            // The id is captured by value, since `card` refers into m_model, which a later redraw
            // replaces.
            connect(widget, &QAbstractButton::clicked, this, [this, id = card.specID] { open(id); });
        }
        m_grid->addWidget(widget);
        widget->show();
        kept.insert(card.specID, widget);
    }
    qDeleteAll(m_cards);
    m_cards = std::move(kept);
    m_grid->activate();
    // Waits for the next turn of the loop because updatePreviews() reads the cards' geometry,
    // which the scroll area may still be settling. With this view as context, the call is dropped
    // if the view goes first.
    QTimer::singleShot(0, this, &SketchGalleryView::updatePreviews);
}

void SketchGalleryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QTimer::singleShot(0, this, &SketchGalleryView::updatePreviews);
}

void SketchGalleryView::updatePreviews()
{
    if (!m_scroll)
        return;
    const QRect viewport = m_scroll->viewport()->rect();
    const int top = m_scroll->verticalScrollBar()->value();
    // In the coordinates of the scrolled widget, as the cards' geometry is. A viewport 600 px high
    // scrolled to 1000 covers 400 to 2200: one screen above, the visible one and one below.
    const QRect near(0, top - viewport.height(), viewport.width(), viewport.height() * 3);
    for (SketchGalleryCard *card : cards()) {
        if (card->geometry().intersects(near))
            card->makePreview();
        else
            card->dropPreview();
    }
}

// The state is the timer's context and the only object captured, so the call still runs if this
// view is deleted meanwhile. The sketches tab is requested before the page is selected, so the
// request is already in place when the selection changes.
void SketchGalleryView::open(const QUuid &specID)
{
    // Opening the page replaces this screen: not from inside the click.
    QTimer::singleShot(0, &m_state, [state = &m_state, specID] {
        state->setOpenSpecSketches(specID);
        state->setSelectedPageID(specID);
    });
}

} // namespace tavorn
