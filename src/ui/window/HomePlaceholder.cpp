#include "ui/window/HomePlaceholder.h"

#include "app/AppState.h"
#include "home/EmptyProductHome.h"
#include "start/StartGuide.h"
#include "ui/style/PlaceholderView.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The start guide (for a product that did not start as new) above what the
// home will show.
QWidget *homeWithPages(AppState &state, const Product &product, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!state.startsAsNewProduct(product)) {
        auto *guide = new QVBoxLayout;
        guide->setContentsMargins(32, 24, 32, 0);
        guide->addWidget(new StartGuide(state, product.id, page));
        column->addLayout(guide);
    }
    column->addWidget(new PlaceholderView(product.name,
                                          u"Aquí irá el inicio del producto: lo que ha cambiado desde tu última "
                                          "visita, sus secciones y su estado en producción."_s,
                                          true, page),
                      1);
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
    rebuild();
}

void HomePlaceholder::rebuild()
{
    const bool hasPages = !m_state.pages().isEmpty();
    const auto product = m_state.selectedProduct();
    const QString name = product ? product->name : QString();
    if (m_content && hasPages == m_builtWithPages && m_state.selectedProductID() == m_builtForProduct
        && name == m_builtWithName)
        return;
    m_builtWithPages = hasPages;
    m_builtForProduct = m_state.selectedProductID();
    m_builtWithName = name;
    delete m_content;
    if (!product)
        m_content = new QWidget(this);
    else if (hasPages)
        m_content = homeWithPages(m_state, *product, this);
    else
        m_content = new EmptyProductHome(m_state, *product, this);
    m_layout->addWidget(m_content);
}

} // namespace tavorn
