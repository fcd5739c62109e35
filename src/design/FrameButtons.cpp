/*
 * Builds two kinds of small button as plain functions: each makes a StyledButton with
 * LinkButtonStyle, owned by the parent passed in, and returns it with no click connected, which is
 * left to the caller. One gives its text and symbol to the button itself, the other lays its own
 * widgets inside an empty button.
 */
#include "design/FrameButtons.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>

namespace tavorn::FrameButtons {

StyledButton *link(const QString &text, const QString &symbol, double size, QFont::Weight weight, ColorPair color,
                   const QString &help, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), text, parent);
    if (!symbol.isEmpty())
        button->setSymbol(symbol);
    button->setToolTip(plainToolTip(help));
    button->setAccessibleDescription(help);
    // A button with a symbol alone has no text to be announced by, so the help becomes its name
    // too.
    if (text.isEmpty())
        button->setAccessibleName(help);
    // Font and colours are read from Theme inside the callback, so each run takes the current
    // values.
    followTheme(button, [button, size, weight, color] {
        button->setFont(Theme::font(size, weight));
        QPalette palette = button->palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, Theme::color(color));
        button->setPalette(palette);
    });
    return button;
}

StyledButton *zoom(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), {}, parent);
    button->setFixedSize(26, 26);
    button->setToolTip(plainToolTip(help));
    button->setAccessibleName(help);
    auto *layout = Box::row(button);
    auto *square = new RoundedBox(Theme::raised, 1, Theme::borderStrong, 1, 6, button);
    // The square and its icon cover the button, so both let the mouse through to it.
    square->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *inside = Box::row(square);
    auto *icon = new SymbolView(symbol, 11, Theme::textBody, square);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(icon, 0, Qt::AlignCenter);
    layout->addWidget(square);
    return button;
}

} // namespace tavorn::FrameButtons
