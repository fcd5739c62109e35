/*
 * Keeps one child widget that matches the selected product and replaces it when the product, its
 * name or its having pages changes. Three AppState signals lead to the same rebuild, which
 * compares those facts with the ones it built for and returns early when they agree, so most page
 * edits that leave them alone keep the widgets and their scroll position.
 */
#include "ui/window/HomePlaceholder.h"

#include "app/AppState.h"
#include "home/EmptyProductHome.h"
#include "pm/PMInsightsCard.h"
#include "start/NewProductPath.h"
#include "start/StartGuide.h"
#include "ui/style/PlaceholderView.h"
#include "ui/style/ScreenBar.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The home with pages as far as it is built: a title bar over a scrolling
// column with the product manager's card, the new-product path (for a
// product started as new) or else the start guide, and what the home will
// show.
QWidget *homeWithPages(AppState &state, const Product &product, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ScreenBar(product.name, nullptr, nullptr, page));

    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent: the scroll area takes ownership in setWidget below.
    auto *content = new QWidget;
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(40, 32, 40, 40);
    auto *blocks = new QWidget(content);
    // 960 pixels, which with the 40-pixel margins on either side makes a column of 1040.
    blocks->setMaximumWidth(1040 - 80);
    auto *stack = new QVBoxLayout(blocks);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(28);
    stack->addWidget(new PMInsightsCard(state, blocks));
    if (state.startsAsNewProduct(product))
        stack->addWidget(new NewProductPath(state, product.id, blocks));
    else
        stack->addWidget(new StartGuide(state, product.id, blocks));
    stack->addWidget(new PlaceholderView(product.name,
                                         u"Aquí irá el resto del inicio del producto: lo que ha cambiado desde tu "
                                         "última visita, sus secciones y su estado en producción."_s,
                                         false, blocks));
    // Takes the spare height, so the blocks stay together at the top of a tall window.
    stack->addStretch(1);
    // The blocks hold the one stretch factor above zero, so they grow first, up to their maximum,
    // and the two spacers share the rest. In a content 1240 wide, the margins leave 1160, the
    // blocks take 960 and each side gets 100.
    centre->addStretch(0);
    centre->addWidget(blocks, 1);
    centre->addStretch(0);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on
    column->addWidget(scroll, 1);
    return page;
}

} // namespace

HomePlaceholder::HomePlaceholder(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&state, &AppState::storePageListChanged, this, &HomePlaceholder::rebuild);
    connect(&state, &AppState::selectedProductIDChanged, this, &HomePlaceholder::rebuild);
    connect(&state, &AppState::storeProductsChanged, this, &HomePlaceholder::rebuild);
    // Builds the first content without waiting for a signal.
    rebuild();
}

// Cheap to call often: it does nothing unless one of the three remembered facts differs.
void HomePlaceholder::rebuild()
{
    const bool hasPages = !m_state.pages().isEmpty();
    const auto product = m_state.selectedProduct();
    const QString name = product ? product->name : QString();
    // The test of m_content makes the first call build. Without it, a start with no product would
    // equal the members' initial values (no product, no pages, empty name) and leave the layout
    // empty.
    if (m_content && hasPages == m_builtWithPages && m_state.selectedProductID() == m_builtForProduct
        && name == m_builtWithName)
        return;
    m_builtWithPages = hasPages;
    m_builtForProduct = m_state.selectedProductID();
    m_builtWithName = name;
    delete m_content;
    // Without a product an empty widget fills the place, so m_content is set after every rebuild
    // and the early return works in that case too.
    if (!product)
        m_content = new QWidget(this);
    else if (hasPages)
        m_content = homeWithPages(m_state, *product, this);
    else
        m_content = new EmptyProductHome(m_state, *product, this);
    m_layout->addWidget(m_content);
}

} // namespace tavorn
