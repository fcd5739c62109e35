#include "ui/window/HomePlaceholder.h"

#include "app/AppState.h"
#include "ui/style/PlaceholderView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"
#include "ui/window/KindChooser.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QLabel *styledLabel(const QString &text, double size, QFont::Weight weight, ColorPair colour, QWidget *parent)
{
    QLabel *label = themedLabel(text, size, weight, colour, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *emptyHome(AppState &state, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(32, 0, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    const auto product = state.selectedProduct();
    column->addWidget(styledLabel(product ? product->name : QString(), 22, QFont::DemiBold, Theme::textStrong, page));
    column->addWidget(styledLabel(u"Aquí irá el inicio del producto. Empieza por su primera página:"_s, 13,
                                  QFont::Normal, Theme::textMuted, page));
    column->addSpacing(8);
    column->addWidget(new KindChooser(state, KindChooser::defaultMaxWidth, page), 0, Qt::AlignHCenter);
    column->addStretch(2);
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
    m_content = hasPages ? static_cast<QWidget *>(
                    new PlaceholderView(product ? product->name : u"Inicio"_s,
                                        u"Aquí irá el inicio del producto: lo que ha cambiado desde tu última "
                                        "visita, sus secciones y su estado en producción."_s,
                                        true, this))
                         : emptyHome(m_state, this);
    m_layout->addWidget(m_content);
}

} // namespace tavorn
