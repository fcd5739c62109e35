/*
 * Draws a card of first steps for one product and rebuilds it whenever its content changes. Each
 * refresh asks StartGuideModel for the current state, compares it with the model last drawn, and
 * either leaves the card alone, replaces it whole or hides the widget. The buttons never touch the
 * card directly: they change the app's state or the stored settings, and the card follows through
 * refresh.
 */
#include "start/StartGuide.h"

#include "app/AppState.h"
#include "start/StartWidgets.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Entrance.h"
#include "ui/style/Hairline.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

StartGuide::StartGuide(AppState &state, const QUuid &productID, QWidget *parent)
    : QWidget(parent), m_state(state), m_productID(productID), m_layout(new QVBoxLayout(this))
{
    setObjectName(u"startGuide"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Three signals feed the same refresh. Those that leave this guide's model as it was cost only
    // a comparison, because refresh stops there.
    for (const auto changed :
         {&AppState::storeProductsChanged, &AppState::storePageListChanged, &AppState::selectedProductIDChanged})
        connect(&state, changed, this, &StartGuide::refresh);
    refresh();
}

void StartGuide::hideForGood()
{
    // A second click while the card is folding would store the product's id again and start
    // another fold.
    if (m_collapsing)
        return;
    // The setting is stored before the fold starts, so a refresh in the middle of it already finds
    // the guide hidden.
    m_collapsing = true;
    StartGuideModel::hide(m_state.defaults(), m_productID);
    // The card folds up before it goes.
    Entrance::foldAway(this, collapseMilliseconds, [this] {
        // With the setting stored, this refresh takes the hidden branch and drops the card. The
        // height limit is lifted afterwards, so that a guide shown again is not held to a folded
        // height.
        m_collapsing = false;
        refresh();
        setMaximumHeight(QWIDGETSIZE_MAX);
    });
}

void StartGuide::refresh()
{
    const StartGuideModel model = StartGuideModel::of(m_state, m_productID);
    // Without a face there is nothing to keep, so the first call goes on even if the model equals
    // the default one.
    if (m_face && model == m_shown)
        return;
    m_shown = model;
    if (m_face) {
        // Later: the click that changed the guide may come from inside it.
        m_face->hide();
        m_face->deleteLater();
        // Cleared at once, since the old face lives on until the event loop deletes it and the
        // next refresh must not take it for the current card.
        m_face = nullptr;
    }
    if (!model.isVisible) {
        setVisible(false);
        return;
    }
    m_face = new RoundedBox(Theme::raised, 0.55, Theme::border, 1, 10, this);
    auto *column = Box::column(m_face, 0, {16, 16, 16, 16});

    auto *header = new QWidget(m_face);
    header->setFixedHeight(24);
    auto *headerRow = Box::row(header, 8);
    headerRow->addWidget(themedLabel(u"Primeros pasos"_s, 13, QFont::DemiBold, Theme::textStrong, header));
    // With two of the four steps done this reads "2 de 4".
    QLabel *progress = themedLabel(u"%1 de %2"_s.arg(model.doneCount()).arg(model.steps.size()), 13, QFont::Normal,
                                   Theme::textFaint, header);
    progress->setObjectName(u"guideProgress"_s);
    headerRow->addWidget(progress);
    headerRow->addStretch(1);
    auto *hideButton
        = StartWidgets::linkButton(u"Ocultar"_s, u"Ocultar la guía en este producto"_s, Theme::textMuted, 12, header);
    hideButton->setObjectName(u"hideGuide"_s);
    connect(hideButton, &QAbstractButton::clicked, this, &StartGuide::hideForGood);
    headerRow->addWidget(hideButton);
    column->addWidget(header);
    column->addSpacing(6);
    for (qsizetype i = 0; i < model.steps.size(); ++i) {
        column->addWidget(row(model.steps.at(i)));
        if (i + 1 < model.steps.size())
            column->addWidget(new Hairline(m_face));
    }
    m_layout->addWidget(m_face);
    setVisible(true);
}

QWidget *StartGuide::row(const StartGuideModel::Step &step)
{
    auto *line = new QWidget(m_face);
    line->setObjectName(u"step-"_s + step.id);
    auto *layout = Box::row(line, 12, {0, 10, 0, 10});
    layout->addWidget(new SymbolView(step.done ? u"checkmark.circle.fill"_s : u"circle"_s, 16,
                                     step.done ? Theme::green : Theme::textFaint, line));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = wrappedLabel(step.title, 0, QFont::Medium, step.done ? Theme::textMuted : Theme::textStrong, line);
    // The strikethrough is part of the font, so it has to be set again each time the font is built
    // from the theme.
    followTheme(title, [title, done = step.done] {
        QFont font = Theme::font(13, QFont::Medium);
        font.setStrikeOut(done);
        title->setFont(font);
    });
    texts->addWidget(title);
    if (!step.done)
        texts->addWidget(wrappedLabel(step.detail, 13, QFont::Normal, Theme::textMuted, line));
    layout->addLayout(texts, 1);
    layout->addSpacing(12);
    if (!step.done) {
        auto *button = new StyledButton(QuietButtonStyle(false), step.button, line);
        button->setObjectName(u"go-"_s + step.id);
        button->setToolTip(step.detail);
        // The state is both captured and used as the connection's context, so the queued call
        // still runs if this guide is deleted in between.
        AppState &state = m_state;
        // Posted: a step may show another screen, replacing the home.
        connect(
            button, &QAbstractButton::clicked, &state, [&state, id = step.id] { StartGuideModel::run(state, id); },
            Qt::QueuedConnection);
        layout->addWidget(button);
    }
    return line;
}

} // namespace tavorn
