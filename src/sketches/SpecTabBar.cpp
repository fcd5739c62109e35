/*
 * Draws a row of three text tabs with an underline below the chosen one. The constructor makes the
 * buttons once; from then on refresh() recomputes the items from the state, the chosen tab and the
 * code, writes them into the existing labels and leaves fonts and colours to restyle(). State
 * signals, setTab() and setCode() lead to refresh(), while a theme change needs only restyle().
 * Items and faces are matched by position, which must also equal the value of their SpecTab.
 */
#include "sketches/SpecTabBar.h"

#include "app/AppState.h"
#include "design/DesignState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

QList<SpecTabBar::Item> SpecTabBar::items(const AppState &state, SpecTab selected, const QString &code)
{
    // No frames leaves the count unset rather than 0, and that is what makes refresh() hide the
    // label; three frames show "3".
    const qsizetype frames = state.design().designFrames(code).size();
    QList<Item> items = {
        {SpecTab::document, u"Documento"_s, std::nullopt, u"El texto de la spec"_s, false},
        {SpecTab::sketches, u"Bocetos"_s, std::nullopt, u"Bocetos de Tavorn hechos desde esta spec"_s, false},
        {SpecTab::figma, u"Figma"_s, frames > 0 ? std::optional<int>(int(frames)) : std::nullopt,
         u"Marcos de Figma con «"_s + code + u"» en su nombre"_s, false},
    };
    for (Item &item : items)
        item.selected = item.tab == selected;
    return items;
}

SpecTabBar::SpecTabBar(AppState &state, SpecTab tab, const QString &code, QWidget *parent)
    : QWidget(parent), m_state(state), m_tab(tab), m_code(code)
{
    setFixedHeight(barHeight);
    auto *row = Box::row(this, 18, {44, 0, 44, 0});
    // This order has to stay that of the enum and of items(): button() and paintEvent() index
    // m_faces by the enum's value, refresh() and restyle() by the item's position.
    for (const SpecTab face : {SpecTab::document, SpecTab::sketches, SpecTab::figma}) {
        auto *button = new StyledButton(LinkButtonStyle(), QString(), this);
        button->setObjectName(u"specTab"_s);
        auto *label = Box::row(button, 5);
        auto *title = new QLabel(button);
        title->setTextFormat(Qt::PlainText);
        auto *count = new QLabel(button);
        count->setTextFormat(Qt::PlainText);
        label->addWidget(title, 0, Qt::AlignVCenter);
        label->addWidget(count, 0, Qt::AlignVCenter);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // setTab() runs before the signal, so a slot on tabChosen already reads the new face from
        // tab(). setTab() itself emits nothing, so the owner can call it from such a slot without
        // starting a loop.
        connect(button, &StyledButton::clicked, this, [this, face] {
            if (face == m_tab)
                return;
            setTab(face);
            Q_EMIT tabChosen(face);
        });
        row->addWidget(button);
        m_faces.append({button, title, count});
    }
    row->addStretch(1);

    connect(&state.design(), &DesignState::designChanged, this, &SpecTabBar::refresh);
    connect(&state, &AppState::storeProductsChanged, this, &SpecTabBar::refresh);
    connect(&state, &AppState::selectedProductIDChanged, this, &SpecTabBar::refresh);
    followTheme(this, [this] { restyle(); });
    // m_items is empty until this call, so a restyle() that came earlier would loop over nothing.
    refresh();
}

void SpecTabBar::setTab(SpecTab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    refresh();
}

void SpecTabBar::setCode(const QString &code)
{
    if (m_code == code)
        return;
    m_code = code;
    refresh();
}

StyledButton *SpecTabBar::button(SpecTab tab) const
{
    return m_faces[int(tab)].button;
}

void SpecTabBar::refresh()
{
    m_items = items(m_state, m_tab, m_code);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        const Face &face = m_faces[i];
        face.title->setText(item.title);
        face.count->setText(item.count ? QString::number(*item.count) : QString());
        face.count->setVisible(item.count.has_value());
        face.button->setToolTip(item.help);
        face.button->setAccessibleName(item.title);
    }
    // Weight and colour depend on which item is selected, so they follow the new items. The
    // update() is for the underline, which the bar paints itself and no label would redraw.
    restyle();
    update();
}

void SpecTabBar::restyle()
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        const Face &face = m_faces[i];
        // No size of its own: the title takes the screen's text size.
        face.title->setFont(Theme::font(13, item.selected ? QFont::Medium : QFont::Normal));
        QPalette title = face.title->palette();
        title.setColor(QPalette::WindowText, Theme::color(item.selected ? Theme::textStrong : Theme::textMuted));
        face.title->setPalette(title);
        face.count->setFont(Theme::font(11));
        QPalette count = face.count->palette();
        count.setColor(QPalette::WindowText, Theme::color(Theme::textFaint));
        face.count->setPalette(count);
    }
}

void SpecTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The order counts: the border takes the bottom pixel row and the underline the bottom two, so
    // it has to be painted second to cover the border. At a height of 36 they fill row 35 and rows
    // 34 to 35.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
    const QRect selected = m_faces[int(m_tab)].button->geometry();
    painter.fillRect(QRect(selected.left(), height() - 2, selected.width(), 2), Theme::color(Theme::primary));
}

} // namespace tavorn
