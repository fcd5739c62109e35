/*
 * Builds a grid of cards, one for each page kind, where each card is a real button with a painted
 * face and labels laid over it. The button takes the click and keyboard focus, while the face and
 * labels only draw and let the mouse through. A click asks the state to create a page of the
 * card's kind; the chooser keeps no state of its own.
 */
#include "pages/KindChooser.h"

#include "app/AppState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/KindIcon.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The card's raised, outlined face; the button around it is the click target.
class CardFace final : public QWidget
{
public:
    // The face covers the whole button, so it has to let mouse events through to it.
    explicit CardFace(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is centred on its path. Moving the path in by half a pixel keeps the whole
        // stroke inside: in a widget 100 wide it runs from 0.5 to 99.5, so the border fills the
        // first and last pixel columns.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Theme::color(Theme::borderStrong), 1));
        painter.setBrush(Theme::color(Theme::raised));
        painter.drawRoundedRect(shape, 8, 8);
    }
};

StyledButton *card(AppState &state, PageKind kind, QWidget *parent)
{
    // The button has no text because the labels inside the face show it, so the accessible name
    // below is what a screen reader can announce.
    auto *button = new StyledButton(LinkButtonStyle(), {}, parent);
    button->setToolTip(u"Crear una página de tipo "_s + kind.label());
    button->setAccessibleName(kind.label());
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *outer = Box::column(button);
    auto *face = new CardFace(button);
    outer->addWidget(face);

    auto *stack = Box::column(face, 8, {14, 14, 14, 14});
    stack->addWidget(new KindIcon(kind, 18, face), 0, Qt::AlignLeft);
    stack->addWidget(makeLabel(kind.label(), LabelLook(14, Theme::textStrong, QFont::DemiBold).passingMouse(), face));
    stack->addWidget(makeLabel(kind.purpose(), LabelLook(13, Theme::textMuted).passingMouse().wrapped(), face));
    // Takes up spare height, so icon and texts stay at the top when the card is taller than its
    // content.
    stack->addStretch(1);
    // 92 points of content plus the padding, asked by the button itself: a
    // grid row takes the height of the button, not of the face inside it.
    button->setMinimumHeight(92 + 28);
    face->setMinimumHeight(92 + 28);

    // Posted: the new page replaces the screen that holds this card.
    QObject::connect(
        button, &QAbstractButton::clicked, &state,
        [&state, kind] { state.createPage(kind, std::nullopt, std::nullopt, QString()); }, Qt::QueuedConnection);
    return button;
}

} // namespace

KindChooser::KindChooser(AppState &state, std::optional<int> maxWidth, QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const auto &kinds = PageKind::allCases();
    // Fills row by row: index 2 starts row 1, and index 3 goes to row 1, column 1.
    for (int i = 0; i < kinds.size(); ++i)
        grid->addWidget(card(state, kinds[i], this), i / 2, i % 2);
    // Equal stretch shares the spare width evenly between the columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    if (maxWidth)
        setMaximumWidth(*maxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tavorn
