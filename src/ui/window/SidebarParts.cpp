#include "ui/window/SidebarParts.h"

#include "app/AppState.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QEvent>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace SidebarParts {

QLabel *label(const QString &text, double size, QFont::Weight weight, ColorPair colour, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    followTheme(result, [result, size, weight, colour] {
        result->setFont(Theme::font(size, weight));
        setTextColour(result, colour);
    });
    return result;
}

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
    QObject::connect(button, &QAbstractButton::clicked, &state, [&state] { state.setShowingSearch(true); });
    return button;
}

} // namespace SidebarParts

ElidingLabel::ElidingLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFullText(text);
}

void ElidingLabel::setFullText(const QString &text)
{
    m_full = text;
    refit();
    updateGeometry();
}

QSize ElidingLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidingLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_full) + 1, QLabel::sizeHint().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidingLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}

void ElidingLabel::refit()
{
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, width())));
}

} // namespace tavorn
