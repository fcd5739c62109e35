/*
 * Makes the small pieces the production views share: wrapped, line-limited and elided text, a
 * status dot, a line with a symbol, and a clickable link. Each function returns a new widget under
 * the given parent, and the caller places it in its own layout. Where a font is set here, it is
 * set in a callback given to followTheme, so it can be applied again later.
 */
#include "services/production/ProductionViewParts.h"

#include "app/AppState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StatusDot.h"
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

QLabel *ProductionViewParts::text(const QString &text, double size, ColorPair color, QWidget *parent,
                                  QFont::Weight weight)
{
    QLabel *label = themedLabel(text, size, weight, color, parent);
    label->setWordWrap(true);
    // Its height follows its width, so the row gives it every line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

WrappedText *ProductionViewParts::lines(const QString &text, double size, ColorPair color, int maxLines,
                                        QWidget *parent)
{
    auto *lines = new WrappedText(parent);
    lines->setText(text);
    lines->setColor(color);
    lines->setMaximumLines(maxLines);
    // The callback can run after this function has returned, so it captures the pointer and the
    // size by value.
    followTheme(lines, [lines, size] { lines->setTextFont(Theme::font(size)); });
    return lines;
}

ElidedLabel *ProductionViewParts::line(const QString &text, double size, ColorPair color, QWidget *parent,
                                       QFont::Weight weight)
{
    auto *label = new ElidedLabel(text, parent);
    // Font and colour are set together, and both are captured by value for the same reason as in
    // lines().
    followTheme(label, [label, size, weight, color] {
        label->setFont(Theme::font(size, weight));
        setLabelColor(label, color);
    });
    return label;
}

// With `top` above 0 the dot sits beside the first line of a taller text: the margin moves it
// down, the holder may grow with the row, and the stretch takes the extra height below. With 0 the
// holder keeps a fixed height and the row decides where it goes.
QWidget *ProductionViewParts::dot(ColorPair color, QWidget *parent, int top)
{
    auto *holder = new QWidget(parent);
    auto *layout = Box::column(holder, 0, {0, top, 0, 0});
    layout->addWidget(new StatusDot(7, color, holder));
    if (top > 0)
        layout->addStretch(1);
    holder->setSizePolicy(QSizePolicy::Fixed, top > 0 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    return holder;
}

QWidget *ProductionViewParts::symbolLine(const QString &symbol, ColorPair symbolColor, const QString &text,
                                         QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = Box::row(row, 8);
    layout->addWidget(new SymbolView(symbol, 13, symbolColor, row));
    layout->addWidget(themedLabel(text, 13, QFont::Normal, Theme::textMuted, row));
    // Takes the spare width, so symbol and text stay together on the left.
    layout->addStretch(1);
    return row;
}

// Wraps an existing label in a button that has no text of its own. The button becomes the label's
// parent and so its owner, whatever parent it had before; an empty `help` means no tooltip.
StyledButton *ProductionViewParts::link(AppState &state, QWidget *label, const QUrl &url, const QString &help,
                                        QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), parent);
    auto *layout = Box::row(button);
    label->setParent(button);
    layout->addWidget(label);
    if (!help.isEmpty())
        button->setToolTip(help);
    // The address is copied, so the caller's QUrl may go away. With `state` as context the
    // connection ends when either the button or the state is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, &state, [&state, url] { state.openURL(url); });
    return button;
}

} // namespace tavorn
