/*
 * Builds two alternative columns, a full one and a narrow one, and shows one of them according to
 * the view's sidebar mode. Both exist from construction in one stacked layout, so a mode change
 * only switches the current widget. The labels in the full column are filled once when built and
 * again when the state signals a change.
 */
#include "ui/SidebarPlaceholder.h"

#include "app/AppState.h"
#include "ui/MainView.h"
#include "ui/NewAreaButton.h"
#include "ui/NewPageMenu.h"
#include "ui/SyncStatusView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tavorn {

namespace {

// Font and colour are both set inside the theme callback, so a label needs no other styling. Plain
// text keeps product and area names that contain markup from being rendered as rich text.
QLabel *styledLabel(const QString &text, double size, QFont::Weight weight, ColorPair colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    followTheme(label, [label, size, weight, colour] {
        label->setFont(Theme::font(size, weight));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::color(colour));
        label->setPalette(palette);
    });
    return label;
}

QWidget *fullColumn(AppState &state, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    // Room for the window's controls above.
    layout->setContentsMargins(12, 38, 10, 10);
    layout->setSpacing(10);

    auto *productRow = new QHBoxLayout;
    auto *product = styledLabel(QString(), 13, QFont::DemiBold, Theme::textStrong, column);
    auto showProduct = [product, &state] {
        const auto selected = state.selectedProduct();
        // An icon is followed by one space and the name; without an icon the name stands alone
        // with no leading space. With no product selected the label is empty.
        product->setText(selected ? (selected->icon.isEmpty() ? QString() : selected->icon + QLatin1Char(' ')) +
                                        selected->name
                                  : QString());
    };
    showProduct();
    // The label is the context object of these connections, so they end when it is destroyed and
    // the lambda never touches a deleted label. Two signals are needed because the text depends on
    // which product is selected and on that product's own data.
    QObject::connect(&state, &AppState::selectedProductIDChanged, product, showProduct);
    QObject::connect(&state, &AppState::storeProductsChanged, product, showProduct);
    productRow->addWidget(product, 1);
    auto *newPage = new NewPageMenu(state, std::nullopt, column);
    newPage->setFixedSize(30, 30);
    productRow->addWidget(newPage);
    layout->addLayout(productRow);

    auto *about = styledLabel(QStringLiteral("Aquí irán el selector de productos, las pantallas, las páginas de cada "
                                             "área y las versiones."),
                              12, QFont::Normal, Theme::textFaint, column);
    about->setWordWrap(true);
    layout->addWidget(about);

    auto *areasRow = new QHBoxLayout;
    areasRow->addWidget(styledLabel(QStringLiteral("Áreas"), 11, QFont::Medium, Theme::textFaint, column), 1);
    areasRow->addWidget(new NewAreaButton(state, column));
    layout->addLayout(areasRow);

    auto *areas = styledLabel(QString(), 12, QFont::Normal, Theme::textBody, column);
    areas->setWordWrap(true);
    // One area per line: two areas give two lines, and an empty list gives an empty label.
    auto showAreas = [areas, &state] { areas->setText(state.areas().join(QLatin1Char('\n'))); };
    showAreas();
    QObject::connect(&state, &AppState::storePagesChanged, areas, showAreas);
    QObject::connect(&state, &AppState::selectedProductIDChanged, areas, showAreas);
    layout->addWidget(areas);

    layout->addStretch(1);
    layout->addWidget(new SyncStatusView(state, false, column));
    return column;
}

QWidget *railColumn(AppState &state, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 38, 0, 10);
    layout->setSpacing(10);
    auto *newPage = new NewPageMenu(state, std::nullopt, column);
    newPage->setFixedSize(36, 32);
    layout->addWidget(newPage, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    auto *sync = new SyncStatusView(state, true, column);
    layout->addWidget(sync, 0, Qt::AlignHCenter);
    return column;
}

} // namespace

SidebarPlaceholder::SidebarPlaceholder(AppState &state, MainView &view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_stack(new QStackedLayout(this))
    , m_full(fullColumn(state, this))
    , m_rail(railColumn(state, this))
{
    m_stack->addWidget(m_full);
    m_stack->addWidget(m_rail);
    connect(&view, &MainView::sidebarModeChanged, this, &SidebarPlaceholder::followMode);
    // The signal reports only later changes, so the mode at construction has to be applied by
    // hand.
    followMode();
}

void SidebarPlaceholder::followMode()
{
    // Only the icons mode selects the rail; every other mode falls back to the full column.
    m_stack->setCurrentWidget(m_view.sidebarMode() == SidebarMode::icons ? m_rail : m_full);
}

} // namespace tavorn
