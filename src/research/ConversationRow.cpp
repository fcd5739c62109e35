/*
 * Builds the widgets for a question's conversations: one row for each, and the button that adds
 * another. A row holds a badge, a wide button with two lines of text and, at the end, the action
 * or status that control() picks. Everything shown is taken from the Row when the widget is built,
 * and nothing here updates it later. Clicks go to the caller's callbacks, to openLater() or to a
 * detached reading task.
 */
#include "research/ConversationRow.h"

#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "platform/DetachedTask.h"
#include "research/ResearchBox.h"
#include "research/ResearchLabel.h"
#include "research/ResearchPill.h"
#include "research/ResearchState.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using Control = QuestionScreenModel::Row::Control;

// Labels and boxes laid over a button would otherwise be the ones under the mouse; with this
// attribute the button itself gets the hover and the click. It reaches nested children too, but
// only those that exist at the time of the call, so call it once the button's contents are
// complete.
void passMouseThrough(QWidget *inside)
{
    for (QWidget *child : inside->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QWidget *badge(const QString &code, QWidget *parent)
{
    auto *circle = new ResearchBox(ResearchBox::Look().fill(Theme::raised).outline(std::nullopt).capsule(), parent);
    circle->setFixedSize(30, 30);
    auto *layout = Box::column(circle);
    auto *label = new ResearchLabel(code, 12, QFont::DemiBold, Theme::text, circle);
    // A QLabel left to itself may take text with tags for rich text; as plain text, a code
    // containing "<" is shown as it was written.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return circle;
}

QWidget *control(AppState &state, const QuestionScreenModel::Row &row, const std::function<void(const QUuid &)> &paste,
                 QWidget *parent)
{
    // The id and the callback are copied into the click handlers, since the row and the function
    // are only references and may be gone by the time of a click.
    const QUuid id = row.id;
    switch (row.control) {
    case Control::pasteNotes: {
        auto *button = new StyledButton(QuietButtonStyle(false), u"Pegar notas"_s, parent);
        button->setObjectName(u"pasteNotes"_s);
        button->setToolTip(u"Pega lo que te dijo en la conversación"_s);
        QObject::connect(button, &StyledButton::clicked, button, [paste, id] { paste(id); });
        return button;
    }
    case Control::readButton: {
        auto *button = new StyledButton(QuietButtonStyle(false), u"Leer"_s, parent);
        button->setObjectName(u"readConversation"_s);
        button->setToolTip(
            u"Tavorn lee la conversación y apunta las frases que importan y qué dice de lo que creías"_s);
        // A disabled button sends no clicks, so this flag alone decides whether a reading can be
        // started from the row.
        button->setEnabled(row.readEnabled);
        QObject::connect(button, &StyledButton::clicked, button, [&state, id] {
            // The task is given the state and not the button as its context, because the row may
            // be replaced while the conversation is still being read.
            startDetached(&state, state.research().readConversation(id), logFailure(u"leer la conversación"_s));
        });
        return button;
    }
    case Control::beingRead:
        return new ResearchPill(u"Leyendo…"_s, Theme::accent, parent);
    case Control::unreadPill:
        return new ResearchPill(u"Sin leer"_s, Theme::accent, parent);
    case Control::readPill:
        return new ResearchPill(u"Leída"_s, Theme::green, parent);
    }
    // A control without a case above has no widget; the caller tests for null and leaves the end
    // of the row empty.
    return nullptr;
}

} // namespace

QWidget *makeConversationRow(AppState &state, const QuestionScreenModel::Row &row,
                             const std::function<void(const QUuid &)> &paste, QWidget *parent)
{
    auto *box = new ResearchBox(ResearchBox::Look().radius(8).fill(Theme::raised, 0.4), parent);
    box->setObjectName(u"conversationRow"_s);
    // The attribute would also keep the mouse from a widget's children, so it is explicitly off
    // here: the row contains buttons that must be clickable.
    box->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *line = Box::row(box, 12, {10, 10, 10, 10});
    line->addWidget(badge(row.code, box));

    auto *open = new StyledButton(LinkButtonStyle(), QString(), box);
    open->setObjectName(u"openConversation"_s);
    open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    open->setToolTip(u"Abrir la conversación"_s);
    auto *texts = Box::column(open, 2);
    auto *who = new ResearchLabel(row.who, 0, QFont::Normal, Theme::textStrong, open);
    who->setTextFormat(Qt::PlainText);
    // An ignored width hint keeps a long name from widening the row; the label takes whatever
    // width the button has. The detail below is treated the same way.
    who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(who);
    auto *detail = new ResearchLabel(row.detail, 12, QFont::Normal, Theme::textFaint, open);
    detail->setObjectName(u"conversationDetail"_s);
    detail->setTextFormat(Qt::PlainText);
    detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(detail);
    // Called after both labels are in place, so that a click on either text opens the
    // conversation.
    passMouseThrough(open);
    const QUuid id = row.id;
    QObject::connect(open, &StyledButton::clicked, open, [&state, id] { openLater(state, id); });
    // The stretch gives the button all the spare width, which makes the space beside short texts
    // clickable and puts the action at the right edge.
    line->addWidget(open, 1);
    if (QWidget *action = control(state, row, paste, box))
        line->addWidget(action);
    return box;
}

// Builds the add button on the same plan as a row, with equal margins, spacing and a 30-pixel
// circle, so that the two line up in a list. The whole dashed box lies inside the button, which
// makes all of it one click target.
QWidget *makeAddConversationButton(const QString &label, const std::function<void()> &add, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), parent);
    button->setObjectName(u"addConversation"_s);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setToolTip(u"Pega lo que te dijo alguien, o apunta solo con quién has quedado y pegas las notas después"_s);
    auto *outer = Box::column(button);
    auto *box = new ResearchBox(ResearchBox::Look().radius(8).dash(4, 3), button);
    outer->addWidget(box);
    auto *line = Box::row(box, 12, {10, 10, 10, 10});
    auto *ring = new ResearchBox(ResearchBox::Look().dash(3, 3).capsule(), box);
    ring->setFixedSize(30, 30);
    auto *ringLayout = Box::column(ring);
    ringLayout->addWidget(new SymbolView(u"plus"_s, 12, Theme::textMuted, ring), 0, Qt::AlignCenter);
    line->addWidget(ring);
    auto *text = new ResearchLabel(label, 0, QFont::Normal, Theme::textMuted, box);
    text->setObjectName(u"addConversationLabel"_s);
    line->addWidget(text);
    // Takes up the spare width so that the label stays next to the ring.
    line->addStretch(1);
    // Placed after the last child is added; the search is recursive and so covers the plus sign
    // within the ring.
    passMouseThrough(button);
    // The callback is copied into the handler, as the reference may not last until the click.
    QObject::connect(button, &StyledButton::clicked, button, [add] { add(); });
    return button;
}

} // namespace tavorn
