/*
 * Lays out the fixed-height top bar in a single row and paints the line along its bottom edge
 * itself. The title takes the free width, which pushes the trailing widget to the right end.
 */
#include "research/ResearchHeader.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tavorn {

ResearchHeader::ResearchHeader(const QString &title, std::function<void()> back, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"researchHeader"_s);
    setFixedHeight(46);
    // The last margin, 1 at the bottom, keeps the row off the line that paintEvent() draws there.
    auto *row = Box::row(this, 10, {44, 0, 16, 1});
    row->addWidget(new SymbolView(u"person.2.wave.2"_s, 12, Theme::textMuted, this));
    // An empty function means no link and no chevron. The test has to come before the function is
    // moved into the click handler below.
    if (back) {
        auto *link = new StyledButton(LinkButtonStyle(), u"Research"_s, this);
        link->setObjectName(u"researchBack"_s);
        link->setToolTip(u"Volver a Research"_s);
        // The colour is looked up inside the callback, so running it again picks up the theme's
        // colour of that moment.
        followTheme(link, [link] {
            QPalette palette = link->palette();
            palette.setColor(QPalette::ButtonText, Theme::color(Theme::textMuted));
            link->setPalette(palette);
        });
        connect(link, &StyledButton::clicked, this, [back = std::move(back)] { back(); });
        row->addWidget(link);
        row->addWidget(new SymbolView(u"chevron.right"_s, 10, Theme::textFaint, this));
    }
    // A long study's title gives way to the trailing controls: cut with "…",
    // whole in its tool tip.
    auto *heading = new ElidedLabel(title, this);
    heading->setObjectName(u"researchTitle"_s);
    heading->setTextFormat(Qt::PlainText);
    followTheme(heading, [heading] {
        heading->setFont(Theme::font(13, QFont::DemiBold));
        setLabelColor(heading, Theme::textStrong);
    });
    row->addWidget(heading, 1);
    if (trailing) {
        // From here the header owns the widget, whatever parent it was created with.
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

void ResearchHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With the height fixed at 46 the line is the pixel row at y = 45.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
}

} // namespace tavorn
