/*
 * Builds a row from two buttons, a wide one that creates and a small one that deletes, each
 * calling the function passed in for it. Enter and leave events go through setHovering(), which
 * keeps the delete button's visibility and the painted background in step.
 */
#include "ui/window/TemplateRow.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

TemplateRow::TemplateRow(const PageTemplate &pageTemplate, std::function<void()> onCreate,
                         std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent),
      m_create(new StyledButton(LinkButtonStyle(), {}, this)),
      m_delete(new StyledButton(LinkButtonStyle(), {}, this))
{
    setFixedHeight(26);
    auto *row = Box::row(this, 6, {8, 0, 8, 0});

    m_create->setToolTip(u"Crear una página con la plantilla «%1»"_s.arg(pageTemplate.name));
    // Fills the space beside the trash button, so a click anywhere there creates the page, not
    // just one on the name.
    m_create->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Under the option titles.
    auto *label = Box::row(m_create, 8, {28, 0, 0, 0});
    auto *icon = new SymbolView(u"doc.on.doc"_s, 10, Theme::textFaint, m_create);
    // The icon and the name let the mouse through, so that hovering and clicks reach the button
    // beneath them.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(icon, 0, Qt::AlignVCenter);
    auto *name = new QLabel(pageTemplate.name, m_create);
    name->setTextFormat(Qt::PlainText);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    followTheme(name, [name] {
        name->setFont(Theme::font(12));
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textBody));
        name->setPalette(palette);
    });
    label->addWidget(name, 0, Qt::AlignVCenter);
    label->addStretch(1);
    row->addWidget(m_create, 1);

    m_delete->setSymbol(u"trash"_s);
    m_delete->setSymbolSize(10);
    m_delete->setFixedSize(20, 20);
    m_delete->setToolTip(u"Borrar la plantilla"_s);
    // Includes the template's name, since the delete buttons of several rows would otherwise be
    // announced alike.
    m_delete->setAccessibleName(u"Borrar la plantilla "_s + pageTemplate.name);
    followTheme(m_delete, [button = m_delete] {
        QPalette palette = button->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textFaint));
        button->setPalette(palette);
    });
    QSizePolicy keepRoom = m_delete->sizePolicy();
    // The layout keeps the button's 20 pixels while it is hidden; otherwise the create button
    // would change width each time the pointer enters or leaves.
    keepRoom.setRetainSizeWhenHidden(true);
    m_delete->setSizePolicy(keepRoom);
    m_delete->hide();
    row->addWidget(m_delete, 0, Qt::AlignVCenter);

    // Both functions are called unchecked, so neither may be empty: calling an empty std::function
    // throws. They live in the connections, which end with the row.
    connect(m_create, &QAbstractButton::clicked, this, [onCreate = std::move(onCreate)] { onCreate(); });
    connect(m_delete, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
}

void TemplateRow::setHovering(bool hovering)
{
    m_hovering = hovering;
    m_delete->setVisible(hovering);
    // The background depends on the flag, so a repaint has to be requested when it changes.
    update();
}

void TemplateRow::enterEvent(QEnterEvent *)
{
    setHovering(true);
}

void TemplateRow::leaveEvent(QEvent *)
{
    // Moving onto one of the buttons does not bring this event, because a child lies within its
    // parent; the trash button therefore stays reachable.
    setHovering(false);
}

void TemplateRow::paintEvent(QPaintEvent *)
{
    // Without hovering nothing is drawn and the parent's background shows through.
    if (!m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::hover));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

} // namespace tavorn
