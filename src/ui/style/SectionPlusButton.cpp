/*
 * Wraps a small symbol button in a widget, colours it from the theme and runs the given action on
 * each click.
 */
#include "ui/style/SectionPlusButton.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

SectionPlusButton::SectionPlusButton(const QString &help, std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_button(new StyledButton(HoverButtonStyle(), {}, this))
{
    auto *layout = Box::row(this);
    layout->addWidget(m_button);
    m_button->setSymbol(u"plus"_s);
    m_button->setSymbolSize(11);
    m_button->setFixedSize(22, 22);
    m_button->setToolTip(help);
    // The button shows just a symbol, so assistive tools need a name in words.
    m_button->setAccessibleName(help);
    followTheme(m_button, [button = m_button] {
        QPalette palette = button->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textMuted));
        button->setPalette(palette);
    });
    // The action must not be empty, since calling an empty std::function throws. Moving it into
    // the slot keeps it alive as long as the connection.
    connect(m_button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

} // namespace tavorn
