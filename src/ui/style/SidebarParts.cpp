/*
 * Assembles the shared sidebar widgets from styled buttons, labels and symbols. serviceRow() and
 * connectRow() both start from rowButton(), which passes its layout back so that more can be
 * appended to the row. Colours set through a palette are applied again from a followTheme()
 * callback, since a palette holds a resolved colour and not the ColorPair.
 */
#include "ui/style/SidebarParts.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/RowButtonStyle.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace SidebarParts {

QLabel *elidedLabel(const QString &text, double size, ColorPair colour, QWidget *parent)
{
    auto *result = new ElidedLabel(text, parent);
    followTheme(result, [result, size, colour] {
        result->setFont(Theme::font(size));
        setTextColour(result, colour);
    });
    return result;
}

// Resolves the colour once, at the call: a label that must follow the theme needs this called
// again on each change, as elidedLabel() does. Starting from the label's own palette keeps its
// other roles.
void setTextColour(QWidget *label, ColorPair colour)
{
    QPalette palette = label->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, Theme::color(colour));
    label->setPalette(palette);
}

QWidget *hairline(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget leaves its background unpainted, so without this the Window colour set
    // below would not show.
    line->setAutoFillBackground(true);
    followTheme(line, [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Theme::color(Theme::border));
        line->setPalette(palette);
    });
    return line;
}

// `content` is written without a check, so it must point to a layout pointer.
StyledButton *rowButton(bool selected, QWidget *parent, QHBoxLayout **content)
{
    auto *button = new StyledButton(RowButtonStyle(selected, 28), QString(), parent);
    auto *layout = Box::row(button, 8, {8, 0, 8, 0});
    *content = layout;
    return button;
}

// The name has the only stretch, so it takes the spare width and whatever the caller appends ends
// up at the right edge.
StyledButton *serviceRow(Service service, const QString &name, bool selected, QWidget *parent, QHBoxLayout **content)
{
    StyledButton *row = rowButton(selected, parent, content);
    (*content)->addWidget(passive(new ServiceIcon(service, 16, row)));
    (*content)->addWidget(passive(elidedLabel(name, 13, Theme::textBody, row)), 1);
    (*content)->addSpacing(4);
    return row;
}

QWidget *blockHeader(const QString &title, QWidget *parent, QHBoxLayout **row)
{
    auto *header = new QWidget(parent);
    header->setFixedHeight(24);
    auto *layout = Box::row(header, 4, {8, 0, 2, 0});
    layout->addWidget(makeLabel(title, {11, Theme::textFaint, QFont::Medium}, header));
    layout->addStretch(1);
    *row = layout;
    return header;
}

StyledButton *connectRow(bool selected, const QString &text, const QString &help, QWidget *parent)
{
    QHBoxLayout *content = nullptr;
    StyledButton *row = rowButton(selected, parent, &content);
    auto *plus = passive(new SymbolView(u"plus"_s, 10, Theme::textMuted, row));
    // As wide as the 16 given to the icon in serviceRow(), so the texts of both kinds of row start
    // at the same place.
    plus->setFixedWidth(16);
    content->addWidget(plus);
    content->addWidget(passive(makeLabel(text, LabelLook::secondary().inButton(), row)));
    content->addStretch(1);
    row->setToolTip(help);
    // The button's own text is empty and its label is a child widget, so the name has to be given
    // here.
    row->setAccessibleName(text);
    return row;
}

// The cell is fixed to the size `face` has at the call, so the face must have its final size by
// then.
StyledButton *railButton(QWidget *face, QWidget *parent)
{
    auto *button = new StyledButton(HoverButtonStyle(), QString(), parent);
    button->setFixedSize(face->size());
    face->setParent(button);
    auto *layout = Box::row(button);
    layout->addWidget(face);
    return button;
}

StyledButton *railPlus(QWidget *parent)
{
    auto *plus = new StyledButton(HoverButtonStyle(), QString(), parent);
    plus->setFixedSize(36, 28);
    auto *face = Box::row(plus);
    // Centring keeps the symbol at its own size; otherwise the layout would stretch it over the
    // cell.
    face->addWidget(passive(new SymbolView(u"plus"_s, 12, Theme::textMuted, plus)), 0, Qt::AlignCenter);
    return plus;
}

} // namespace SidebarParts

} // namespace tavorn
