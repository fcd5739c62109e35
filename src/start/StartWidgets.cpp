/*
 * Builds the small themed buttons and labels of the start views, so that their colours, fonts and
 * spacing are set in one place.
 */
#include "start/StartWidgets.h"

#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QLabel>

namespace tavorn::StartWidgets {

StyledButton *linkButton(const QString &text, const QString &help, ColorPair colour, double size, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), text, parent);
    button->setToolTip(help);
    button->setAccessibleName(text);
    // Colour and font are captured by value, since this function has returned by the time a later
    // theme change needs them.
    followTheme(button, [button, colour, size] {
        setTextColor(button, colour);
        button->setFont(Theme::font(size > 0 ? size : 13));
        // The font decides the button's size hint, so the layout has to ask for it again.
        button->updateGeometry();
    });
    return button;
}

WrappedText *paragraph(const QString &text, double size, ColorPair colour, QWidget *parent)
{
    WrappedText *paragraph = themedText(text, size, QFont::Normal, colour, parent);
    paragraph->setLineSpacing(3);
    return paragraph;
}

QLabel *passive(QLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace tavorn::StartWidgets
