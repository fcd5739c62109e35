/*
 * Builds the connect screen once and then updates it in place. The constructor lays out the
 * header, folder card, service grid and engine line, then connects the state's signals to a posted
 * refresh. A refresh takes a new ConnectServicesModel, rebuilds the advice block if the advice
 * differs from what was last shown, and sets the mark on each card. Cards and model both follow
 * the order of Service::production(), which is what lets them be matched by index.
 */
#include "services/connections/ConnectServicesView.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "platform/UserDefaults.h"
#include "services/connections/SquareServiceCard.h"
#include "start/EngineLine.h"
#include "start/ProjectFolderCard.h"
#include "start/ProjectState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/PlainScrollArea.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/ScreenBar.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int columnWidth = 1056;
constexpr int gridColumns = 4;
constexpr int gridSpacing = 16;

} // namespace

ConnectServicesView::ConnectServicesView(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_refresh(this, [this] { refresh(); })
{
    auto *layout = Box::column(this, 0);
    layout->addWidget(
        new ScreenBar(u"Conectar servicio"_s, new SymbolView(u"plus.circle"_s, 12, Theme::textMuted), nullptr, this));

    auto *content = new QWidget;
    auto *stack = Box::column(content, 22, {32, 32, 32, 32});
    // Short content sits in the middle of the window.
    stack->addStretch(1);

    auto *columnRow = new QHBoxLayout;
    columnRow->addStretch(1);
    m_column = new QWidget(content);
    m_column->setMaximumWidth(columnWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Kept as a member because refresh() later appends the advice block here, below the folder
    // card.
    m_columnLayout = Box::column(m_column, 22);
    m_columnLayout->addWidget(makeHeader());
    m_columnLayout->addWidget(new ProjectFolderCard(state, m_column));
    // A stretch of 100 against 1 on each side gives the column nearly the whole row until it
    // reaches its maximum width; beyond that the side stretches share the rest and keep it
    // centred.
    columnRow->addWidget(m_column, 100);
    columnRow->addStretch(1);
    stack->addLayout(columnRow);

    // The grid, with the engine line at the foot of the screen under its
    // leading edge.
    auto *foot = new QWidget(content);
    auto *footLayout = Box::column(foot, 22);
    auto *grid = new QWidget(foot);
    grid->setObjectName(u"grid"_s);
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(gridSpacing);
    cells->setVerticalSpacing(gridSpacing);
    const QList<Service> services = Service::production();
    for (int index = 0; index < services.size(); ++index) {
        auto *card = new SquareServiceCard(state, services[index], grid);
        m_cards.append(card);
        // Cells fill row by row: index 5 goes to row 1, column 1 (5 / 4 and 5 % 4).
        cells->addWidget(card, index / gridColumns, index % gridColumns, Qt::AlignLeft | Qt::AlignTop);
    }
    // With three services the fourth column still takes a card's width, so the centred grid does
    // not shrink and move its leading edge.
    for (int column = 0; column < gridColumns; ++column)
        cells->setColumnMinimumWidth(column, SquareServiceCard::side);
    footLayout->addWidget(grid);
    footLayout->addWidget(new EngineLine(state, foot));
    stack->addWidget(foot, 0, Qt::AlignHCenter);
    // Shares the spare height equally with the stretch at the top.
    stack->addStretch(1);
    QScrollArea *scroll = plainScrollArea(content, this);
    scroll->setObjectName(u"scroll"_s);
    layout->addWidget(scroll, 1);

    connect(&state, &AppState::storeProductsChanged, this, [this] { m_refresh.post(); });
    connect(&state, &AppState::selectedProductIDChanged, this, [this] { m_refresh.post(); });
    connect(&state.project(), &ProjectState::projectChanged, this, [this] { m_refresh.post(); });
    // isServiceConnected() is given these defaults, so a changed key can alter a card's mark. Keys
    // without the "metrics." prefix cause no refresh.
    connect(&state.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key.startsWith(u"metrics."_s))
            m_refresh.post();
    });
    // Comes last because it needs the column layout and the cards to exist.
    refresh();
}

QWidget *ConnectServicesView::makeHeader()
{
    auto *header = new QWidget(m_column);
    auto *layout = Box::column(header, 4);
    QLabel *title = screenTitle(u"Conectar un servicio"_s, header);
    title->setObjectName(u"title"_s);
    layout->addWidget(title);
    layout->addWidget(
        wrappedLabel(u"Elige el que usa tu producto. Aparecerá en Producción, en la barra lateral, con su "
                     u"estado al momento. Tavorn solo lee."_s,
                     13, QFont::Normal, Theme::textMuted, header));
    return header;
}

// Builds a complete block for the given rows. The caller puts it in the layout, and calls this
// only with at least one row, so the title never stands alone.
QWidget *ConnectServicesView::makeAdvice(const QList<ServiceAdvice> &advice)
{
    auto *box = new RoundedBox(Theme::accent, 0.06, Theme::accent, 0.25, 10, m_column);
    box->setObjectName(u"advice"_s);
    auto *layout = Box::column(box, 10, {16, 16, 16, 16});
    layout->addWidget(themedLabel(u"Tavorn te recomienda"_s, 13, QFont::DemiBold, Theme::accent, box));
    for (const ServiceAdvice &item : advice) {
        auto *line = new QWidget(box);
        line->setObjectName(u"advice."_s + item.service.id());
        auto *row = Box::row(line, 12);
        row->addWidget(new ServiceIcon(item.service, 26, line));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *name = themedLabel(item.service.name(), 13, QFont::Medium, Theme::textStrong, line);
        // Without this, QLabel's automatic detection could read a name containing tags as rich
        // text.
        name->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        texts->addWidget(wrappedLabel(item.reason, 13, QFont::Normal, Theme::textMuted, line));
        row->addLayout(texts, 1);
        row->addSpacing(8);
        auto *connectButton = new StyledButton(QuietButtonStyle(), u"Conectar"_s, line);
        connectButton->setObjectName(u"connect"_s);
        connectButton->setToolTip(u"Conectar "_s + item.service.name());
        // Copied for the click handler: item refers into a model local to refresh(), which is gone
        // by the time of a click.
        const Service service = item.service;
        connect(connectButton, &QAbstractButton::clicked, this,
                [this, service] { m_state.sheets().setConnecting(service); });
        row->addWidget(connectButton);
        layout->addWidget(line);
    }
    return box;
}

void ConnectServicesView::refresh()
{
    m_refresh.done();
    const ConnectServicesModel model = ConnectServicesModel::of(m_state);
    // m_advice is null before the first refresh and while there is no advice, so the first block
    // is built even though m_shown starts out empty. Unchanged advice keeps its widgets.
    if (!m_advice || model.advice != m_shown.advice) {
        // Redraws are posted, so no click of the old block is still running.
        delete m_advice;
        // Deleting the widget also took it out of the layout. The pointer is cleared because an
        // empty list builds no new block, and the next refresh would otherwise delete the old one
        // again.
        m_advice = nullptr;
        if (!model.advice.isEmpty()) {
            m_advice = makeAdvice(model.advice);
            m_columnLayout->addWidget(m_advice);
        }
    }
    for (int index = 0; index < m_cards.size() && index < model.cards.size(); ++index)
        m_cards[index]->setConnected(model.cards[index].connected);
    // Stored only now, since the comparison above needs the previous snapshot.
    m_shown = model;
}

} // namespace tavorn
