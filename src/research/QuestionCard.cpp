/*
 * Builds the clickable card that stands for one research question. The whole card is a button,
 * with a styled box laid over it that holds the stage, counter, question and next step as labels.
 * Those labels let the mouse through, so a click on the text reaches the button, which opens the
 * question by its id.
 */
#include "research/QuestionCard.h"

#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "research/ResearchBox.h"
#include "research/ResearchLabel.h"
#include "research/ResearchPill.h"
#include "research/StagePill.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

QWidget *makeQuestionCard(AppState &state, const ResearchHomeModel::Card &card, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), parent);
    button->setObjectName(u"questionCard"_s);
    button->setToolTip(u"Abrir la pregunta"_s);
    button->setMinimumHeight(150);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *outer = Box::column(button);
    auto *box = new ResearchBox(ResearchBox::Look().radius(10).fill(Theme::raised, 0.55), button);
    outer->addWidget(box);
    auto *column = Box::column(box, 10, {16, 16, 16, 16});

    auto *top = new QHBoxLayout;
    top->addWidget(StagePill::make(card.stage, box));
    top->addStretch(1);
    auto *counter = new ResearchLabel(card.counter, 12, QFont::Normal, Theme::textFaint, box);
    counter->setObjectName(u"questionCounter"_s);
    top->addWidget(counter);
    column->addLayout(top);

    auto *question = new ResearchLabel(card.question, 15, QFont::DemiBold, Theme::textStrong, box);
    question->setObjectName(u"questionText"_s);
    // Shows the person's text literally, even if it looks like HTML.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    column->addWidget(question);
    // Takes up spare height, so the separator and the next step sit at the bottom of the card.
    column->addStretch(1);
    auto *line = new QWidget(box);
    line->setFixedHeight(1);
    // A plain QWidget does not paint its Window colour unless this is on.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::color(Theme::border));
    line->setPalette(palette);
    column->addWidget(line);
    auto *next = new ResearchLabel(card.next, 12, QFont::Normal, Theme::textFaint, box);
    next->setObjectName(u"questionNext"_s);
    next->setTextFormat(Qt::PlainText);
    next->setWordWrap(true);
    // Caps the text at two lines plus two pixels: a line spacing of 16 gives 34.
    next->setMaximumHeight(next->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(next);
    // Must run after the last child is added: findChildren() covers nested widgets, but just those
    // that exist now.
    for (QWidget *child : box->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The click comes after this function has returned, so the lambda takes a copy of the id and
    // not the reference to the card.
    const QUuid id = card.id;
    QObject::connect(button, &StyledButton::clicked, button,
                     [&state, id] { showLater(state, AppScreen::researchQuestion(id)); });
    return button;
}

} // namespace tavorn
