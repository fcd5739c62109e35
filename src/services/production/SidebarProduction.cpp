#include "services/production/SidebarProduction.h"

#include "app/AppState.h"
#include "services/connections/ServiceIcon.h"
#include "services/metrics/MetricsState.h"
#include "services/production/ProductionView.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/RowButtonStyle.h"
#include "ui/style/SectionPlusButton.h"
#include "ui/style/StatusDot.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/window/SidebarParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

using SidebarParts::blockHeader;
using SidebarParts::connectRow;
using SidebarParts::passive;
using SidebarParts::rowButton;

namespace {

// The production views' level colours; grey while unknown.
ColorPair dotColour(const std::optional<ProductionAlert::Level> &level)
{
    return level ? ProductionView::color(*level) : Theme::borderStrong;
}

// The rail's face of a line: the service's icon with its dot over the
// bottom-trailing corner, on the selected fill when its screen is shown.
class RailBadge final : public QWidget
{
public:
    RailBadge(Service service, std::optional<ProductionAlert::Level> level, bool selected, QWidget *parent)
        : QWidget(parent), m_service(service), m_level(level), m_selected(selected)
    {
        setFixedSize(36, 32);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(rect()), 7, 7);
            painter.fillPath(fill, Theme::color(Theme::selected));
        }
        const QRectF icon(7, 5, 22, 22);
        ServiceIcon::paint(painter, icon, m_service);
        // 8 pt across, its centre on the icon's corner moved 3 pt out.
        const QRectF dot(icon.right() - 4 + 3, icon.bottom() - 4 + 3, 8, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(dotColour(m_level)));
        painter.drawEllipse(dot);
        QPen ring(Theme::color(Theme::window), 1.5);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }

private:
    Service m_service;
    std::optional<ProductionAlert::Level> m_level;
    bool m_selected;
};

} // namespace

SidebarProduction::SidebarProduction(AppState &state, bool compact, QWidget *parent)
    : QWidget(parent), m_state(state), m_compact(compact), m_refresh(this, [this] { refresh(); })
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto post = [this] { m_refresh.post(); };
    for (auto signal : {&AppState::selectedProductIDChanged, &AppState::selectedPageIDChanged, &AppState::screenChanged,
                        &AppState::storeProductsChanged, &AppState::storeChanged})
        connect(&state, signal, this, post);
    connect(&state.production(), &ProductionState::productionChanged, this, post);
    connect(&state.metrics(), &MetricsState::metricsChanged, this, post);
    followTheme(this, [this] {
        m_restyled = true;
        m_refresh.post();
    });
    refresh();
}

SidebarProduction::~SidebarProduction() = default;

SidebarProduction::Face SidebarProduction::faceOf(const AppState &state)
{
    Face face;
    const std::optional<Product> product = state.selectedProduct();
    if (!product)
        return face;
    face.hasProduct = true;
    const auto &snapshots = state.production().production();
    const auto snapshot = snapshots.constFind(product->id);
    const auto &metrics = state.metrics().metrics();
    const auto figures = metrics.constFind(product->id);
    face.lines = SidebarProductionLines::lines(
        *product, snapshot == snapshots.cend() ? std::nullopt : std::optional<ProductionSnapshot>(*snapshot),
        figures == metrics.cend() ? std::nullopt : std::optional<MetricsSnapshot>(*figures), state.defaults());
    if (!state.selectedPageID()) {
        const AppScreen screen = state.screen();
        face.connectSelected = screen == AppScreen::connect();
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
    if (!m_refreshing)
        m_refreshing = m_state.production().keepRefreshing(ProductionState::Refresh::sidebar);
}

void SidebarProduction::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_refreshing.reset();
}

void SidebarProduction::refresh()
{
    m_refresh.done();
    Face next = faceOf(m_state);
    if (m_drawn && !m_restyled && next == m_face)
        return;
    m_face = std::move(next);
    m_drawn = true;
    m_restyled = false;
    rebuild();
}

void SidebarProduction::rebuild()
{
    // The old rows go later: the click that showed a screen may still be
    // running inside one of them.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_face.hasProduct) {
        if (m_compact)
            buildCompact(column);
        else
            buildFull(column);
    }
    layout()->addWidget(m_content);
    update();
}

void SidebarProduction::paintEvent(QPaintEvent *)
{
    if (m_compact || !m_face.hasProduct)
        return;
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), Theme::color(Theme::border));
}

void SidebarProduction::buildFull(QVBoxLayout *column)
{
    AppState &state = m_state;
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(1);

    QHBoxLayout *headerRow = nullptr;
    QWidget *header = blockHeader(u"Producción"_s, m_content, &headerRow);
    if (!m_face.lines.isEmpty()) {
        headerRow->addWidget(new SectionPlusButton(
            u"Conectar otro servicio"_s, [&state] { state.show(AppScreen::connect()); }, header));
    }
    column->addWidget(header);

    for (const SidebarProductionLine &line : std::as_const(m_face.lines)) {
        QHBoxLayout *content = nullptr;
        StyledButton *row = rowButton(m_face.selected == line.service, m_content, &content);
        row->setObjectName(u"produccion."_s + line.service.rawValue());
        content->addWidget(passive(new ServiceIcon(line.service, 16, row)));
        auto *label = passive(new ElidedLabel(line.label, row));
        followTheme(label, [label] {
            label->setFont(Theme::font(13));
            SidebarParts::setTextColour(label, Theme::textBody);
        });
        content->addWidget(label, 1);
        content->addSpacing(4);
        auto *value = passive(new ElidedLabel(line.value, row));
        followTheme(value, [value] {
            value->setFont(Theme::font(12));
            SidebarParts::setTextColour(value, Theme::textFaint);
        });
        content->addWidget(value, 0);
        content->addWidget(passive(new StatusDot(7, dotColour(line.level), row)));
        row->setToolTip(plainToolTip(line.help));
        row->setAccessibleName(line.label + u": "_s + line.value);
        const Service service = line.service;
        connect(row, &QAbstractButton::clicked, &state, [&state, service] { state.show(AppScreen::service(service)); });
        column->addWidget(row);
    }
    if (m_face.lines.isEmpty()) {
        StyledButton *row
            = connectRow(m_face.connectSelected, u"Conectar servicio"_s,
                         u"Conectar GitHub, Vercel, Expo, Supabase… para ver aquí su estado"_s, m_content);
        row->setObjectName(u"produccion.conectar"_s);
        connect(row, &QAbstractButton::clicked, &state, [&state] { state.show(AppScreen::connect()); });
        column->addWidget(row);
    }
}

void SidebarProduction::buildCompact(QVBoxLayout *column)
{
    AppState &state = m_state;
    column->setSpacing(4);
    for (const SidebarProductionLine &line : std::as_const(m_face.lines)) {
        auto *button = new StyledButton(HoverButtonStyle(), QString(), m_content);
        button->setObjectName(u"produccion."_s + line.service.rawValue());
        button->setFixedSize(36, 32);
        auto *face = new QHBoxLayout(button);
        face->setContentsMargins(0, 0, 0, 0);
        face->addWidget(new RailBadge(line.service, line.level, m_face.selected == line.service, button));
        button->setToolTip(plainToolTip(line.label + u": "_s + line.value + u" · "_s + line.help));
        button->setAccessibleName(line.label + u": "_s + line.value);
        const Service service = line.service;
        connect(button, &QAbstractButton::clicked, &state,
                [&state, service] { state.show(AppScreen::service(service)); });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    auto *plus = new StyledButton(HoverButtonStyle(), QString(), m_content);
    plus->setObjectName(u"produccion.conectar"_s);
    plus->setFixedSize(36, 28);
    auto *face = new QHBoxLayout(plus);
    face->setContentsMargins(0, 0, 0, 0);
    face->addWidget(passive(new SymbolView(u"plus"_s, 12, Theme::textMuted, plus)), 0, Qt::AlignCenter);
    plus->setToolTip(u"Conectar un servicio"_s);
    plus->setAccessibleName(u"Conectar un servicio"_s);
    connect(plus, &QAbstractButton::clicked, &state, [&state] { state.show(AppScreen::connect()); });
    column->addWidget(plus, 0, Qt::AlignHCenter);
}

} // namespace tavorn
