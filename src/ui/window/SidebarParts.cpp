/*
 * Builds small widgets for the sidebar: text labels, a one-pixel line and a search button. Label
 * and line set their colours in closures handed to followTheme, which read Theme each time they
 * run.
 */
#include "ui/window/SidebarParts.h"

#include "app/AppState.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace SidebarParts {

QLabel *label(const QString &text, double size, QFont::Weight weight, ColorPair colour, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    // Keeps markup in a text literal, so "<b>" shows as typed.
    result->setTextFormat(Qt::PlainText);
    followTheme(result, [result, size, weight, colour] {
        result->setFont(Theme::font(size, weight));
        // Each run applies the captured colour again, replacing one set on the label in between
        // through setTextColour().
        setTextColour(result, colour);
    });
    return result;
}

void setTextColour(QWidget *label, ColorPair colour)
{
    QPalette palette = label->palette();
    // Covers the text roles of labels and buttons alike; the rest of the palette is kept.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, Theme::color(colour));
    label->setPalette(palette);
}

QWidget *hairline(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget paints no background by itself; this fills it with the Window role set
    // below.
    line->setAutoFillBackground(true);
    followTheme(line, [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Theme::color(Theme::border));
        line->setPalette(palette);
    });
    return line;
}

StyledButton *searchButton(AppState &state, const QString &help, QWidget *parent)
{
    auto *button = new StyledButton(HoverButtonStyle(), QString(), parent);
    button->setFixedSize(26, 26);
    auto *content = new QHBoxLayout(button);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(new SymbolView(u"magnifyingglass"_s, 13, Theme::textMuted, button), 0, Qt::AlignCenter);
    button->setToolTip(help);
    button->setAccessibleName(u"Buscar"_s);
    // With the state as context, the connection ends when the state is destroyed, so the captured
    // reference is not used after that.
    QObject::connect(button, &QAbstractButton::clicked, &state, [&state] { state.setShowingSearch(true); });
    return button;
}

} // namespace SidebarParts

} // namespace tavorn
