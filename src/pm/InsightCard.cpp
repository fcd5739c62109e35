/*
 * Builds one fixed-size card of the carousel, header above and scrolling texts below, in the
 * constructor; the insight shown is not updated afterwards, so changed insights need new cards.
 * The card keeps its own copy of the insight, which its board button reads at click time. Both
 * clicks end in the shared application state: one opens the cited page, the other hands the
 * insight to the board, and either may lead to this card being replaced.
 */
#include "pm/InsightCard.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "pm/InsightCarousel.h"
#include "pm/PMState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainScrollArea.h"
#include "ui/style/RaisedBlock.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace { } // namespace

// The button is created with an empty text, so the help serves as both tooltip and accessible
// name: without the latter a screen reader would have no label to read.
StyledButton *InsightCard::icon(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new StyledButton(HoverButtonStyle(), QString(), parent);
    button->setSymbol(symbol);
    button->setSymbolSize(11);
    button->setFixedSize(22, 22);
    button->setToolTip(help);
    button->setAccessibleName(help);
    followTheme(button, [button] {
        setTextColor(button, Theme::textMuted);
        QFont font = Theme::font(11, QFont::DemiBold);
        button->setFont(font);
    });
    return button;
}

InsightCard::InsightCard(AppState &state, const PMInsightsCardModel::Insight &insight, QWidget *parent)
    : QWidget(parent), m_state(state), m_insight(insight)
{
    setObjectName(u"insightCard"_s);
    // The carousel computes its scroll offsets from this width, so a card of another size would
    // break its resting places.
    setFixedSize(InsightCarousel::cardWidth, InsightCarousel::cardHeight);
    auto *column = Box::column(this, 6, {16, 16, 16, 16});

    auto *header = new QWidget(this);
    header->setFixedHeight(22);
    auto *top = Box::row(header, 6);
    QLabel *kind = themedLabel(insight.label, 11, QFont::DemiBold, insight.color, header);
    kind->setObjectName(u"insightKind"_s);
    top->addWidget(kind);
    // Both are needed, the code to show and the page to open. If one is missing, m_codeLink stays
    // null and codeLink() returns null.
    if (insight.code && insight.pageID) {
        top->addWidget(themedLabel(u"·"_s, 11, QFont::Normal, Theme::textFaint, header));
        m_codeLink = new StyledButton(LinkButtonStyle(), *insight.code + u" ↗"_s, header);
        m_codeLink->setObjectName(u"insightCode"_s);
        m_codeLink->setToolTip(u"Abrir "_s + *insight.code);
        followTheme(m_codeLink, [this] {
            setTextColor(m_codeLink, Theme::textMuted);
            m_codeLink->setFont(Theme::font(11, QFont::Medium));
            m_codeLink->updateGeometry();
        });
        // The lambdas hold the state and a copied page id rather than this card, which may be gone
        // by the time the posted call runs.
        AppState &shared = m_state;
        const QUuid pageID = *insight.pageID;
        // Posted: opening the page replaces the home this card sits in.
        connect(m_codeLink, &QAbstractButton::clicked, &shared, [&shared, pageID] {
            QMetaObject::invokeMethod(
                &shared, [&shared, pageID] { startStateTask(shared, shared.open(pageID)); }, Qt::QueuedConnection);
        });
        top->addWidget(m_codeLink);
    }
    if (insight.isNew) {
        QLabel *fresh = themedLabel(u"Nuevo"_s, 11, QFont::DemiBold, Theme::accent, header);
        fresh->setObjectName(u"insightNew"_s);
        top->addWidget(fresh);
    }
    // The stretch pushes the board button to the right edge.
    top->addStretch(1);
    m_board = icon(u"tray.and.arrow.down"_s, u"Al tablero: la pasa a la Bandeja y sale de aquí"_s, header);
    m_board->setObjectName(u"insightToBoard"_s);
    connect(m_board, &QAbstractButton::clicked, this, [this] { m_state.pm().sendToBoard(m_insight.id); });
    top->addWidget(m_board);
    column->addWidget(header);
    column->addSpacing(6);

    auto *texts = new QWidget;
    auto *textColumn = Box::column(texts, 6);
    WrappedText *title = themedText(insight.title, 13, QFont::DemiBold, Theme::textStrong, texts);
    title->setObjectName(u"insightTitle"_s);
    textColumn->addWidget(title);
    WrappedText *reason = themedText(insight.reason, 13, QFont::Normal, Theme::textMuted, texts);
    reason->setObjectName(u"insightReason"_s);
    textColumn->addWidget(reason);
    // Takes up spare height, so short texts stay at the top.
    textColumn->addStretch(1);
    column->addWidget(plainScrollArea(texts, this), 1);
    texts->setAutoFillBackground(false); // setWidget turns it on
}

void InsightCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RaisedBlock::paint(painter, rect(), true);
}

} // namespace tavorn
