/*
 * Draws the "Desde la última vez" card once, in its constructor, from the date and items it is
 * given; it never updates itself, so a change needs a new card. Both ways out of it, the close
 * button and the chips, reach `VisitsState` through the event loop, because what they trigger can
 * delete the card while its own signal is still being handled. The handlers therefore hold the
 * state and plain values, never an item of the caller's list.
 */
#include "home/SinceLastVisit.h"

#include "app/AppState.h"
#include "home/FlowLayout.h"
#include "home/VisitsState.h"
#include "platform/RelativeDate.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Entrance.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

// `state` is captured by reference in the click handlers and must outlive the card. `items` is
// only read during construction, and the chips keep its order.
SinceLastVisit::SinceLastVisit(AppState &state, const QUuid &productID, const QDateTime &since,
                               const QList<SinceItem> &items, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"sinceLastVisit"_s);
    auto *outer = Box::column(this);
    auto *box = new RoundedBox(Theme::accent, 0.06, Theme::accent, 0.35, 10, this);
    outer->addWidget(box);
    auto *stack = Box::column(box, 10, {16, 16, 16, 16});

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    QLabel *title = themedLabel(u"Desde la última vez"_s, 13, QFont::DemiBold, Theme::textStrong, box);
    header->addWidget(title);
    QLabel *date
        = themedLabel(RelativeDate::format(since, state.clock().now()), 0, QFont::Normal, Theme::textFaint, box);
    date->setObjectName(u"sinceDate"_s);
    header->addWidget(date);
    header->addStretch(1);
    m_close = new StyledButton(HoverButtonStyle(), QString(), box);
    m_close->setObjectName(u"sinceClose"_s);
    m_close->setSymbol(u"xmark"_s);
    m_close->setSymbolSize(11);
    m_close->setFixedSize(22, 22);
    m_close->setToolTip(u"Cerrar: lo de ahora cuenta como visto"_s);
    m_close->setAccessibleName(u"Cerrar"_s);
    // Changes two roles in a copy of the button's present palette, so its other colours are kept.
    followTheme(m_close, [close = m_close] {
        QPalette palette = close->palette();
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(role, Theme::color(Theme::textMuted));
        close->setPalette(palette);
    });
    // The card folds up, then goes with the redraw that follows. The visit
    // ends from the event loop: the redraw deletes this card and the
    // animation in it.
    connect(m_close, &StyledButton::clicked, this, [this, &state, productID] {
        // A second click during the fold would start another animation and end the visit twice.
        // The flag is never reset, as the card does not come back.
        if (m_closing)
            return;
        m_closing = true;
        Entrance::foldAway(this, closeMilliseconds, [&state, productID] {
            // The receiver is `state` and not the card: a queued call is dropped when its receiver
            // is destroyed, and the card may be gone before the call runs.
            QMetaObject::invokeMethod(
                &state, [&state, productID] { state.visits().dismissVisit(productID); }, Qt::QueuedConnection);
        });
    });
    header->addWidget(m_close);
    stack->addLayout(header);

    auto *chips = new QWidget(box);
    auto *flow = new FlowLayout(6, chips);
    for (const SinceItem &item : items) {
        StyledButton *button = chip(state, item, chips);
        flow->addWidget(button);
        m_chips.append(button);
    }
    stack->addWidget(chips);
}

StyledButton *SinceLastVisit::chip(AppState &state, const SinceItem &item, QWidget *parent)
{
    // The button has no text of its own, as the icon and label inside it form its face. The
    // accessible name carries the text for screen readers.
    auto *button = new StyledButton(LinkButtonStyle(), QString(), parent);
    button->setObjectName(u"sinceChip"_s);
    button->setToolTip(u"Abrir"_s);
    button->setAccessibleName(item.text);
    auto *face = Box::row(button);
    auto *box = new RoundedBox(Theme::raised, 1, item.bad ? Theme::red : Theme::border, item.bad ? 0.5 : 1, 6, button);
    box->setFixedHeight(28);
    face->addWidget(box);
    auto *row = Box::row(box, 6, {10, 0, 10, 0});
    row->addWidget(new SymbolView(item.icon, 11, item.bad ? Theme::red : Theme::accent, box));
    QLabel *text = themedLabel(item.text, 0, QFont::Normal, Theme::text, box);
    // Item texts contain page titles and file names; without this a title with tags in it could be
    // rendered as rich text.
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text);
    // Lets clicks on the frame, icon and label fall through to the button beneath; otherwise they
    // could stop at these children.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Copied by value because `item` belongs to the caller's list, which may be gone by the time
    // of a click.
    const SinceItem::Target target = item.target;
    // Opening may replace the home that holds this chip.
    connect(
        button, &StyledButton::clicked, &state, [&state, target] { state.visits().open(target); },
        Qt::QueuedConnection);
    return button;
}

} // namespace tavorn
