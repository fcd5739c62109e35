/*
 * Keeps the sidebar's production block in step with the app, production and metrics states.
 * Signals from the three end in post(), and faceOf turns the current state into a Face, a plain
 * value that can be compared. Both builders take their content from m_face alone, so anything new
 * they are to draw has to become part of Face, or a change in it would not lead to a rebuild. A
 * click changes nothing in the block itself: it asks for another screen through showLater, and the
 * highlight follows from the state's own signals.
 */
#include "services/production/SidebarProduction.h"

#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "services/metrics/MetricsState.h"
#include "services/production/ProductionView.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/RailBadge.h"
#include "ui/style/SectionPlusButton.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/SidebarParts.h"
#include "ui/style/StatusDot.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

using SidebarParts::blockHeader;
using SidebarParts::connectRow;
using SidebarParts::passive;
using SidebarParts::railButton;

namespace {

// The production views' level colours; grey while unknown.
ColorPair dotColour(const std::optional<ProductionAlert::Level> &level)
{
    return level ? ProductionView::color(*level) : Theme::borderStrong;
}

} // namespace

SidebarProduction::SidebarProduction(AppState &state, bool compact, QWidget *parent)
    : SidebarBlock(compact, parent), m_state(state)
{
    // The lambda takes no parameters, so it can be connected to signals whatever arguments they
    // carry. The braced list below needs pointers of one single type; an AppState signal with
    // other arguments needs its own connect.
    const auto post = [this] { this->post(); };
    for (auto signal : {&AppState::selectedProductIDChanged, &AppState::selectedPageIDChanged, &AppState::screenChanged,
                        &AppState::storeProductsChanged, &AppState::storeChanged})
        connect(&state, signal, this, post);
    connect(&state.production(), &ProductionState::productionChanged, this, post);
    connect(&state.metrics(), &MetricsState::metricsChanged, this, post);
    // The first fill starts here, once m_state is bound: virtual calls reach this class's
    // overrides only after the base constructor is done.
    refresh();
}

SidebarProduction::~SidebarProduction() = default;

// Without a selected product the Face stays as constructed, and its false hasProduct makes
// hasRows() false.
SidebarProduction::Face SidebarProduction::faceOf(const AppState &state)
{
    Face face;
    const std::optional<Product> product = state.selectedProduct();
    if (!product)
        return face;
    face.hasProduct = true;
    const auto &snapshots = state.production().production();
    // Kept as an iterator to compare with cend() of the same container. A product with no entry
    // becomes nullopt below, which the lines show as still being read, unlike an entry that holds
    // an error.
    const auto snapshot = snapshots.constFind(product->id);
    const auto &metrics = state.metrics().metrics();
    const auto figures = metrics.constFind(product->id);
    face.lines = SidebarProductionLines::lines(
        *product, snapshot == snapshots.cend() ? std::nullopt : std::optional<ProductionSnapshot>(*snapshot),
        figures == metrics.cend() ? std::nullopt : std::optional<MetricsSnapshot>(*figures), state.defaults());
    // An open page wins over the screen: while one is selected, neither a service row nor the
    // connect row is highlighted.
    if (!state.selectedPageID()) {
        const AppScreen screen = state.screen();
        face.connectSelected = screen == AppScreen::connect();
        // Only a service that has a line can be selected, so the screen of an unlinked service
        // leaves `selected` empty.
        for (const SidebarProductionLine &line : std::as_const(face.lines)) {
            if (screen == AppScreen::service(line.service))
                face.selected = line.service;
        }
    }
    return face;
}

void SidebarProduction::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A further show event without a hide in between keeps the ticket already held.
    if (!m_refreshing)
        m_refreshing = m_state.production().keepRefreshing(ProductionState::Refresh::sidebar);
}

void SidebarProduction::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Letting go of the ticket ends this block's claim on the refresh loop; the next show event
    // takes a new one.
    m_refreshing.reset();
}

bool SidebarProduction::takeFace()
{
    return take(m_face, faceOf(m_state));
}

// The two ways to connect exclude each other: the header's plus appears when there are lines, the
// connect row when there are none.
void SidebarProduction::buildFull(QVBoxLayout *column)
{
    AppState &state = m_state;
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(1);

    QHBoxLayout *headerRow = nullptr;
    QWidget *header = blockHeader(u"Producción"_s, rowsParent(), &headerRow);
    if (!m_face.lines.isEmpty()) {
        headerRow->addWidget(new SectionPlusButton(
            u"Conectar otro servicio"_s, [&state] { showLater(state, AppScreen::connect()); }, header));
    }
    column->addWidget(header);

    for (const SidebarProductionLine &line : std::as_const(m_face.lines)) {
        // The place is short and always whole; the value gives way.
        QHBoxLayout *content = nullptr;
        // An empty `selected` compares unequal to any service, so no row is highlighted then.
        StyledButton *row = SidebarParts::rowButton(m_face.selected == line.service, rowsParent(), &content);
        row->setObjectName(u"produccion."_s + line.service.rawValue());
        content->addWidget(passive(new ServiceIcon(line.service, 16, row)));
        content->addWidget(passive(makeLabel(line.label, LabelLook(13, Theme::textBody).inButton(), row)));
        content->addSpacing(4);
        QLabel *value = passive(SidebarParts::elidedLabel(line.value, 12, Theme::textFaint, row));
        value->setObjectName(u"value"_s);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The stretch gives the value the width left over by the icon, label and dot; right
        // alignment then places it beside the dot.
        content->addWidget(value, 1);
        content->addWidget(passive(new StatusDot(7, dotColour(line.level), row)));
        // The help can hold outside text such as a failure message, and Qt tool tips would
        // otherwise render what looks like markup.
        row->setToolTip(plainToolTip(line.help));
        row->setAccessibleName(line.label + u": "_s + line.value);
        // A copy for the lambda: the line belongs to m_face, which may be replaced while the row
        // still exists.
        const Service service = line.service;
        // With the state as context the connection ends when either the row or the state is
        // destroyed, so the captured reference is not used after the state is gone.
        connect(row, &QAbstractButton::clicked, &state,
                [&state, service] { showLater(state, AppScreen::service(service)); });
        column->addWidget(row);
    }
    if (m_face.lines.isEmpty()) {
        StyledButton *row
            = connectRow(m_face.connectSelected, u"Conectar servicio"_s,
                         u"Conectar GitHub, Vercel, Expo, Supabase… para ver aquí su estado"_s, rowsParent());
        row->setObjectName(u"produccion.conectar"_s);
        connect(row, &QAbstractButton::clicked, &state, [&state] { showLater(state, AppScreen::connect()); });
        column->addWidget(row);
    }
}

// The rail has no header, and its plus is drawn whether or not there are lines. It ignores
// connectSelected.
void SidebarProduction::buildCompact(QVBoxLayout *column)
{
    AppState &state = m_state;
    column->setSpacing(4);
    for (const SidebarProductionLine &line : std::as_const(m_face.lines)) {
        StyledButton *button = railButton(
            new RailBadge(line.service, dotColour(line.level), m_face.selected == line.service), rowsParent());
        button->setObjectName(u"produccion."_s + line.service.rawValue());
        // Only the icon and dot are visible here, so the tool tip carries the rest, as in "Web: en
        // línea · tienda" for a project called tienda.
        button->setToolTip(plainToolTip(line.label + u": "_s + line.value + u" · "_s + line.help));
        button->setAccessibleName(line.label + u": "_s + line.value);
        const Service service = line.service;
        connect(button, &QAbstractButton::clicked, &state,
                [&state, service] { showLater(state, AppScreen::service(service)); });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    StyledButton *plus = SidebarParts::railPlus(rowsParent());
    plus->setObjectName(u"produccion.conectar"_s);
    plus->setToolTip(u"Conectar un servicio"_s);
    plus->setAccessibleName(u"Conectar un servicio"_s);
    connect(plus, &QAbstractButton::clicked, &state, [&state] { showLater(state, AppScreen::connect()); });
    column->addWidget(plus, 0, Qt::AlignHCenter);
}

} // namespace tavorn
