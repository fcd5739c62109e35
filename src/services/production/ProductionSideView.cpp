/*
 * Draws the side column from a ProductionSideModel, once, in the constructor. Each card method
 * reads its part of the model and returns a widget that the column's layout takes, top to bottom.
 * The model is not kept, so whatever a click needs later is copied or handed over while the
 * widgets are built. Web links are made by Parts::link(), and the page chips open pages inside the
 * app through openLater().
 */
#include "services/production/ProductionSideView.h"

#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "services/production/ProductionCard.h"
#include "services/production/ProductionView.h"
#include "services/production/ProductionViewParts.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/KindIcon.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/MonoFont.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/RoundedFace.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace Parts = ProductionViewParts;

ProductionSideView::ProductionSideView(AppState &state, const ProductionSideModel &model, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"side"_s);
    auto *layout = Box::column(this, 16);
    layout->addWidget(attention(model));
    // Tests whether the count is set, not its value: with 0 open pulls the card still appears and
    // says so.
    if (model.pullCount)
        layout->addWidget(pulls(model));
    if (model.showsSupabase) {
        layout->addWidget(health(model));
        layout->addWidget(security(model));
    }
    // Takes the spare height, so the cards stay at the top instead of spreading over the column.
    layout->addStretch(1);
}

QWidget *ProductionSideView::attention(const ProductionSideModel &model)
{
    auto *card = new ProductionCard(u"Necesita tu atención"_s, model.attentionCount, this);
    card->setObjectName(u"attention"_s);
    // allGood is not the same as having no alerts: before the first snapshot both are missing, and
    // the card shows its title alone.
    if (model.allGood)
        card->content()->addWidget(
            Parts::symbolLine(u"checkmark.circle.fill"_s, Theme::green, u"Todo en orden."_s, card));
    for (const ProductionSideModel::AlertRow &alert : model.alerts) {
        auto *row = new QWidget(card);
        row->setObjectName(u"alert"_s);
        auto *line = Box::row(row, 10, {0, 6, 0, 6});
        line->addWidget(Parts::dot(ProductionView::color(alert.level), row, 5));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(Parts::text(alert.title, 13, Theme::text, row));
        texts->addWidget(Parts::lines(alert.detail, 12, Theme::textMuted, 2, row));
        // The link decides, since the model can hold an action text whose address was refused. The
        // row then keeps its title and detail without a button.
        if (alert.link) {
            QLabel *action = themedLabel(alert.action, 12, QFont::Normal, Theme::accent, nullptr);
            StyledButton *button = Parts::link(m_state, action, *alert.link, QString(), row);
            button->setObjectName(u"alertLink"_s);
            texts->addWidget(button, 0, Qt::AlignLeft);
        }
        line->addLayout(texts, 1);
        card->content()->addWidget(row);
    }
    return card;
}

// The number in the title is the total and may exceed the blocks below: 14 open pulls show a 14
// over 10 blocks.
QWidget *ProductionSideView::pulls(const ProductionSideModel &model)
{
    auto *card = new ProductionCard(u"En curso"_s, model.pullCount, this);
    card->setObjectName(u"pulls"_s);
    if (model.pulls.isEmpty())
        card->content()->addWidget(Parts::text(u"No hay PRs abiertos."_s, 13, Theme::textFaint, card));
    for (const ProductionSideModel::PullBlock &pull : model.pulls)
        card->content()->addWidget(pullBlock(pull, card));
    return card;
}

QWidget *ProductionSideView::pullBlock(const ProductionSideModel::PullBlock &pull, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(u"pull."_s + QString::number(pull.number));
    auto *stack = Box::column(block, 4, {0, 6, 0, 6});

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QLabel *number = themedLabel(u"#"_s + QString::number(pull.number), 11, QFont::Normal, Theme::textFaint, block);
    followTheme(number, [number] { number->setFont(monoFont(11)); });
    titleRow->addWidget(number);
    // Made without a parent because its place is not known yet: it becomes the face of a link
    // button, or a plain label of the block when the pull has no usable address.
    ElidedLabel *title = Parts::line(pull.title, 13, Theme::text, nullptr);
    if (pull.link) {
        StyledButton *button = Parts::link(m_state, title, *pull.link, u"Abrir el PR en GitHub"_s, block);
        button->setObjectName(u"pullLink"_s);
        // Together with the stretch of 1, this lets the button take the free width of the row
        // while its height stays at the size hint.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        titleRow->addWidget(button, 1);
    } else {
        // titleRow is not yet part of the block's layout, so adding the label to it would not give
        // it a parent; it is set by hand.
        title->setParent(block);
        titleRow->addWidget(title, 1);
    }
    titleRow->addSpacing(6);
    if (pull.draft) {
        QLabel *draft = themedLabel(u"borrador"_s, 11, QFont::Normal, Theme::textFaint, block);
        draft->setObjectName(u"draft"_s);
        titleRow->addWidget(draft);
    }
    stack->addLayout(titleRow);

    if (!pull.cited.isEmpty()) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (const ProductionSideModel::PageChip &page : pull.cited)
            chips->addWidget(chip(page, block));
        // Keeps the chips at their own width on the left; without it they would share out the
        // whole row.
        chips->addStretch(1);
        stack->addLayout(chips);
    }
    return block;
}

// The button has no text of its own: a RoundedFace with the icon, code and title lies inside it.
// The accessible name is therefore set by hand, to the same words as the tooltip.
QWidget *ProductionSideView::chip(const ProductionSideModel::PageChip &page, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), parent);
    button->setObjectName(u"chip."_s + page.code);
    const QString help = u"Abrir "_s + page.code + u" en Tavorn"_s;
    button->setToolTip(plainToolTip(help));
    button->setAccessibleName(help);
    auto *layout = Box::row(button);
    auto *face = new RoundedFace({Theme::raised, 0.0, Theme::borderStrong, 1.0, 5}, button);
    face->setFixedHeight(20);
    auto *inside = Box::row(face, 4, {6, 0, 6, 0});
    inside->addWidget(new KindIcon(page.kind, 10, face));
    inside->addWidget(Parts::line(page.code + u' ' + page.title, 11, Theme::textBody, face), 1);
    layout->addWidget(face);
    // The click comes long after the build, when the model behind `page` may be gone, so the id is
    // copied. The lambda holds the AppState itself and not this view, which the opened page
    // replaces.
    const QUuid pageID = page.pageID;
    AppState &state = m_state;
    // Posted: opening the page replaces this screen, button and all.
    connect(button, &QAbstractButton::clicked, &state, [&state, pageID] { openLater(state, pageID); });
    return button;
}

QWidget *ProductionSideView::health(const ProductionSideModel &model)
{
    auto *card = new ProductionCard(u"Servicios"_s, std::nullopt, this);
    card->setObjectName(u"health"_s);
    // The model chose the text: a paused project reads differently from one without health data.
    if (model.health.isEmpty())
        card->content()->addWidget(Parts::text(model.healthEmpty, 13, Theme::textFaint, card));
    for (const ProductionSideModel::HealthRow &service : model.health) {
        auto *row = new QWidget(card);
        auto *line = Box::row(row, 8, {0, 4, 0, 4});
        // The dot and the word at the right come from the same flag, so the state can be read
        // without telling the colours apart.
        line->addWidget(Parts::dot(service.ok ? Theme::green : Theme::red, row));
        line->addWidget(Parts::line(service.label, 13, Theme::text, row), 1);
        line->addWidget(
            themedLabel(service.ok ? u"bien"_s : u"con problemas"_s, 12, QFont::Normal, Theme::textFaint, row));
        card->content()->addWidget(row);
    }
    return card;
}

QWidget *ProductionSideView::security(const ProductionSideModel &model)
{
    auto *card = new ProductionCard(u"Seguridad"_s, model.lintCount, this);
    card->setObjectName(u"security"_s);
    // Goes by the rows, which are empty only when the state lists no security lints, since the
    // model keeps the first 8 of them.
    if (model.lints.isEmpty())
        card->content()->addWidget(
            Parts::symbolLine(u"lock.shield"_s, Theme::green, u"Supabase no ve nada inseguro."_s, card));
    for (const ProductionSideModel::LintRow &lint : model.lints) {
        auto *row = new QWidget(card);
        row->setObjectName(u"lint"_s);
        // The tooltip carries the whole detail, as the row asks for just 2 lines of it. A lint
        // without detail gets neither the tooltip nor the second text.
        if (!lint.detail.isEmpty())
            row->setToolTip(plainToolTip(lint.detail));
        auto *line = Box::row(row, 10, {0, 4, 0, 4});
        // Two levels only: errors are red, and every other lint has the accent colour.
        line->addWidget(Parts::dot(lint.error ? Theme::red : Theme::accent, row, 5));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(Parts::text(lint.title, 13, Theme::text, row));
        if (!lint.detail.isEmpty())
            texts->addWidget(Parts::lines(lint.detail, 12, Theme::textFaint, 2, row));
        line->addLayout(texts, 1);
        if (lint.guide) {
            auto *symbol = new SymbolView(u"arrow.up.right.square"_s, 13, Theme::textMuted);
            StyledButton *guide
                = Parts::link(m_state, symbol, *lint.guide, u"Cómo arreglarlo, en la guía de Supabase"_s, row);
            guide->setObjectName(u"guide"_s);
            // Aligned to the top, so the symbol stays beside the title when the detail makes the
            // row taller.
            line->addWidget(guide, 0, Qt::AlignTop);
        }
        card->content()->addWidget(row);
    }
    // Reading lintCount below relies on the model: allLints is set only past 8 lints, and the
    // count is set for any number above zero. A model that set the link alone would break this.
    if (model.allLints) {
        QLabel *label
            = themedLabel(u"Ver los %1 en Supabase"_s.arg(*model.lintCount), 12, QFont::Normal, Theme::accent, nullptr);
        StyledButton *more
            = Parts::link(m_state, label, *model.allLints, u"Abre el asesor de seguridad de Supabase"_s, card);
        more->setObjectName(u"allLints"_s);
        card->content()->addWidget(more, 0, Qt::AlignLeft);
    }
    return card;
}

} // namespace tavorn
