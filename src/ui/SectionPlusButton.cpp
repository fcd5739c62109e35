/*
 * Wraps a small "plus" symbol button in a margin-free widget and runs the given callback on each
 * click.
 */
#include "ui/SectionPlusButton.h"

#include "ui/HoverButtonStyle.h"
#include "ui/StyledButton.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>

namespace tavorn {

SectionPlusButton::SectionPlusButton(const QString &help, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_button(new StyledButton(HoverButtonStyle(), {}, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    m_button->setSymbol(QStringLiteral("plus"));
    m_button->setSymbolSize(11);
    m_button->setFixedSize(22, 22);
    m_button->setToolTip(help);
    m_button->setAccessibleName(help);
    // The colour is looked up inside the callback, so each run takes the theme's value of that
    // moment.
    followTheme(m_button, [button = m_button] {
        QPalette palette = button->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textMuted));
        button->setPalette(palette);
    });
    // The action must hold a callable, since invoking an empty std::function throws.
    connect(m_button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

} // namespace tavorn
