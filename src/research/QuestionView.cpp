/*
 * Draws one research question as a widget tree that is thrown away and rebuilt from a model
 * snapshot. Changes in the app or AI state ask for a redraw; redraw() works out a fresh
 * QuestionScreenModel, compares it with the one on screen and, when needed, swaps the body for a
 * new one from build(). The helpers below build() read only m_model for what to show, so m_model
 * has to be set before they run. The buttons made here do not edit the widgets: they open a page,
 * open the sheet or start a job, and the screen follows when the state signals a change.
 */
#include "research/QuestionView.h"

#include "ai/AIState.h"
#include "ai/PMJobRow.h"
#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "platform/DetachedTask.h"
#include "research/ConversationRow.h"
#include "research/ConversationSheet.h"
#include "research/ResearchBox.h"
#include "research/ResearchHeader.h"
#include "research/ResearchLabel.h"
#include "research/ResearchState.h"
#include "research/TavornNote.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Titles, beliefs and learned lines come from pages, so the format is fixed to plain text: QLabel
// would otherwise guess, and a text such as "<b>no</b>" would lose its tags on screen.
QLabel *wrapped(const QString &text, double size, QFont::Weight weight, ColorPair color, QWidget *parent)
{
    auto *label = new ResearchLabel(text, size, weight, color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The round marker of one step: a check when done, its number otherwise.
class StepMarker final : public QWidget
{
public:
    StepMarker(int number, bool done, bool current, QWidget *parent)
        : QWidget(parent), m_number(number), m_done(done), m_current(current)
    {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Done is tested before current, so a marker given both flags is drawn green with the
        // check.
        const ColorPair color = m_done ? Theme::green : m_current ? Theme::accent : Theme::textFaint;
        painter.setPen(QPen(Theme::color(color), 1.5));
        // The pen is 1.5 wide and centred on the path, so half of it, 0.75, is taken off each
        // side. In the 20 by 20 widget the circle is 18.5 across and its stroke is not cut at the
        // edge.
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        if (m_done) {
            QFont font = Theme::font(9, QFont::Bold);
            painter.setFont(font);
            painter.drawText(rect(), Qt::AlignCenter, u"✓"_s);
            return;
        }
        painter.setFont(Theme::font(10));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_done;
    bool m_current;
};

// A plain child QWidget leaves its background unpainted, so the line shows only because auto-fill
// is on and the Window colour of its palette is replaced.
QWidget *hairline(int width, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedSize(width, 1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::color(Theme::border));
    line->setPalette(palette);
    return line;
}

// Symbol and label point at string literals, which live as long as the program, so a MarkLook can
// be returned and copied without owning anything.
struct MarkLook
{
    const char *symbol;
    ColorPair color;
    const char16_t *label;
};

// Gives each mark its symbol, colour and word. beliefs() does not use the word for an unmarked
// belief, it takes the model's unmarkedLabel instead. The return after the switch covers a value
// outside the listed cases.
MarkLook markLook(Belief::Mark mark)
{
    switch (mark) {
    case Belief::Mark::none:
        return {"circle", Theme::textFaint, u"aún nadie"};
    case Belief::Mark::confirmed:
        return {"checkmark.circle.fill", Theme::green, u"confirmado"};
    case Belief::Mark::doubtful:
        return {"circle.lefthalf.filled", Theme::accent, u"dudoso"};
    case Belief::Mark::discarded:
        return {"xmark.circle", Theme::textFaint, u"no era así"};
    }
    return {"circle", Theme::textFaint, u""};
}

} // namespace

// The signals go through m_redraw, but the constructor ends with a direct redraw(), so the body
// and model() are filled as soon as the view exists. The braced list in the loop deduces a single
// type, so a signal added there needs the same signature as the other two.
QuestionView::QuestionView(AppState &state, const QUuid &questionID, QWidget *parent)
    : QWidget(parent), m_state(state), m_questionID(questionID)
{
    setObjectName(u"questionView"_s);
    m_layout = Box::column(this, 0);
    for (auto signal : {&AppState::storePagesChanged, &AppState::selectedProductIDChanged})
        connect(&state, signal, this, [this] { m_redraw.post(); });
    connect(&state.ai(), &AIState::pmJobChanged, this, [this] { m_redraw.post(); });
    connect(&state.ai(), &AIState::claudeStatusChanged, this, [this] { m_redraw.post(); });
    redraw();
}

// Opens at most one sheet at a time, and none for a missing question. The new-conversation buttons
// pass nullopt; a conversation row passes its own id.
void QuestionView::paste(const std::optional<QUuid> &conversationID)
{
    if (m_sheet || m_model.missing)
        return;
    // The sheet's parent is the view and not m_body, so it stays open, with what was typed in it,
    // while redraw() replaces the body behind it.
    m_sheet = new ConversationSheet(m_state, m_questionID, conversationID, this);
    // Deleting the finished sheet is also what resets m_sheet, a QPointer. Without it the pointer
    // would stay set and paste() would return early from then on.
    connect(m_sheet, &QDialog::finished, m_sheet, &QObject::deleteLater);
    m_sheet->open();
}

// Brings the screen in line with the state. The order matters: compare with the old model, store
// the new one, save the scroll position, delete the old body, build the new one.
void QuestionView::redraw()
{
    m_redraw.done();
    QuestionScreenModel model = QuestionScreenModel::of(m_state, m_questionID);
    // An equal model means nothing to draw, with two exceptions. Before the first draw m_model is
    // only a default value, so m_drawn forces that draw. While a job row is on screen the body is
    // rebuilt even for an equal model, since buildContent() hands the job to PMJobRow when it
    // creates the row.
    if (m_drawn && model == m_model && !m_model.showsJob)
        return;
    m_model = std::move(model);
    m_drawn = true;
    // Read before the delete below: the scroll area is a descendant of the body and goes with it.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // The old buttons are destroyed at once, not later, so redraw() must not be called straight
    // from a click handler of a widget inside the body. The delete also clears m_scroll, which
    // stays null if build() takes the missing branch.
    delete m_body;
    m_body = build();
    m_layout->addWidget(m_body);
    if (m_scroll)
        m_scroll->verticalScrollBar()->setValue(scrolled);
    // The question went away while its sheet was open. Rejecting the sheet emits finished, which
    // also gets it deleted.
    if (m_model.missing && m_sheet)
        m_sheet->reject();
}

// Returns either a lone centred message or the header with the scrolling page under it. Only the
// second form sets m_scroll.
QWidget *QuestionView::build()
{
    auto *body = new QWidget(this);
    auto *column = Box::column(body, 0);
    if (m_model.missing) {
        auto *gone = new ResearchLabel(u"Esta pregunta ya no existe."_s, 0, QFont::Normal, Theme::textFaint, body);
        gone->setObjectName(u"questionMissing"_s);
        gone->setAlignment(Qt::AlignCenter);
        column->addWidget(gone, 1);
        return body;
    }
    auto *trailing = new QWidget(body);
    auto *buttons = Box::row(trailing, 8);
    auto *questions = new StyledButton(QuietButtonStyle(false), u"Ver las preguntas"_s, trailing);
    questions->setObjectName(u"openQuestionPage"_s);
    questions->setToolTip(
        u"Abre la pregunta entera: con quién hablar, lo que creías y las preguntas para la conversación"_s);
    // The click handlers capture the state by reference and the id by value, so they do not depend
    // on m_model, which the next redraw replaces.
    AppState &state = m_state;
    const QUuid id = m_questionID;
    connect(questions, &StyledButton::clicked, this, [&state, id] { openLater(state, id); });
    buttons->addWidget(questions);
    auto *paste = new StyledButton(AccentButtonStyle(), u"Pegar una conversación"_s, trailing);
    paste->setObjectName(u"pasteConversation"_s);
    paste->setToolTip(u"Pega lo que te dijo una persona (o arrastra el archivo de notas o la transcripción)"_s);
    connect(paste, &StyledButton::clicked, this, [this] { this->paste(std::nullopt); });
    buttons->addWidget(paste);
    // The header takes over the trailing widget as its own child, although it was created with the
    // body as parent.
    column->addWidget(new ResearchHeader(
        m_model.title, [&state] { showLater(state, AppScreen::research()); }, trailing, body));

    m_scroll = new QScrollArea(body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page follow the width of the viewport; the wrapped labels need that to break their
    // lines at the window's size.
    m_scroll->setWidgetResizable(true);
    // A bar that came and went with the height of the content would change the width left for the
    // page, and with it the line breaks.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *page = new QWidget(m_scroll);
    auto *centre = Box::row(page, Box::styleSpacing, {40, 22, 40, 22});
    QWidget *content = buildContent(page);
    // The limit is 1040 for the whole page; the 40 of margin on each side is taken off, which
    // leaves 960 for the content itself.
    content->setMaximumWidth(1040 - 80);
    centre->addWidget(content, 1);
    m_scroll->setWidget(page);
    column->addWidget(m_scroll, 1);
    return body;
}

// Stacks the titles, the path of steps, the job row if there is one, the two columns and, for an
// answered question, the learned lines. The final stretch takes up spare height so that the
// sections stay together at the top.
QWidget *QuestionView::buildContent(QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = Box::column(content, 20);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(wrapped(m_model.title, 20, QFont::DemiBold, Theme::textStrong, content));
    auto *subtitle = wrapped(m_model.subtitle, 0, QFont::Normal, Theme::textMuted, content);
    subtitle->setObjectName(u"questionSubtitle"_s);
    titles->addWidget(subtitle);
    column->addLayout(titles);
    column->addWidget(steps(content));
    // The job is dereferenced without a check, so showsJob may be true only while pmJob() holds a
    // job. The model was worked out earlier in the same redraw().
    if (m_model.showsJob)
        column->addWidget(new PMJobRow(m_state, *m_state.ai().pmJob(), {}, content));

    auto *columns = new QHBoxLayout;
    columns->setSpacing(20);
    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new ResearchLabel(u"Conversaciones"_s, 13, QFont::DemiBold, Theme::textStrong, content), 0,
                      Qt::AlignBaseline);
    header->addWidget(new ResearchLabel(u"con %1 basta para ver patrones"_s.arg(ResearchState::conversationsGoal), 12,
                                        QFont::Normal, Theme::textFaint, content),
                      0, Qt::AlignBaseline);
    header->addStretch(1);
    left->addLayout(header);
    const auto pasteNotes = [this](const QUuid &conversationID) { paste(conversationID); };
    for (const QuestionScreenModel::Row &row : m_model.rows)
        left->addWidget(makeConversationRow(m_state, row, pasteNotes, content));
    left->addWidget(makeAddConversationButton(
        m_model.addLabel, [this] { paste(std::nullopt); }, content));
    left->addStretch(1);
    columns->addLayout(left, 1);

    auto *rightWidget = new QWidget(content);
    // The right column keeps its width and the left one takes the rest: at the full 960, less the
    // gap of 20, the conversations get at most 600.
    rightWidget->setFixedWidth(340);
    auto *right = Box::column(rightWidget, 12);
    right->addWidget(beliefs(rightWidget));
    // note() returns null when the model has no note, and then nothing is added.
    if (QWidget *next = note(rightWidget))
        right->addWidget(next);
    right->addStretch(1);
    columns->addWidget(rightWidget, 0, Qt::AlignTop);
    column->addLayout(columns);

    if (m_model.stage == QuestionStage::answered) {
        auto *learned = new QVBoxLayout;
        learned->setSpacing(6);
        learned->addWidget(
            new ResearchLabel(u"Qué hemos aprendido"_s, 13, QFont::DemiBold, Theme::textStrong, content));
        for (const QString &line : m_model.learned) {
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(new SymbolView(u"diamond.fill"_s, 8, Theme::accent, content), 0, Qt::AlignTop);
            row->addWidget(wrapped(line, 0, QFont::Normal, Theme::textStrong, content), 1);
            learned->addLayout(row);
        }
        column->addLayout(learned);
    }
    column->addStretch(1);
    return content;
}

// Lays out the three steps with a short line between neighbours, so two lines in all. The stage
// decides which are done, current or still ahead.
QWidget *QuestionView::steps(QWidget *parent)
{
    static const std::array<const char16_t *, 3> titles = {u"Preparar", u"Hablar con personas", u"Qué hemos aprendido"};
    auto *path = new QWidget(parent);
    path->setObjectName(u"questionSteps"_s);
    auto *row = Box::row(path, 6);
    // The stage is used as a position, so the enumerators must keep the order of the titles. With
    // value 1 the first step is done, the second current and the third faint; with value 2 the
    // third is current, so it shows its number and not a check.
    const int reached = int(m_model.stage);
    for (int position = 0; position < 3; ++position) {
        const bool done = position < reached;
        const bool current = position == reached;
        // A Look has a border outline by default; the explicit nullopt removes it, and only the
        // current step gets a fill.
        auto *step = new ResearchBox(current ? ResearchBox::Look().radius(7).fill(Theme::hover).outline(std::nullopt)
                                             : ResearchBox::Look().radius(7).outline(std::nullopt),
                                     path);
        step->setObjectName(current ? u"currentStep"_s : u"step"_s);
        auto *parts = Box::row(step, 8, {12, 6, 12, 6});
        parts->addWidget(new StepMarker(position + 1, done, current, step));
        parts->addWidget(new ResearchLabel(QString::fromUtf16(titles[size_t(position)]), 0, QFont::Normal,
                                           current    ? Theme::textStrong
                                               : done ? Theme::textMuted
                                                      : Theme::textFaint,
                                           step));
        // Only the middle step, talking to people, carries the count of talks against the goal.
        if (position == 1) {
            parts->addWidget(new ResearchLabel(u"%1/%2"_s.arg(m_model.talked).arg(ResearchState::conversationsGoal), 12,
                                               QFont::Normal, Theme::textFaint, step));
        }
        row->addWidget(step);
        if (position < 2)
            row->addWidget(hairline(16, path), 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return path;
}

// Lists the beliefs with a symbol, the text and a word for the mark. With no beliefs the box shows
// the model's explanation and the loop adds nothing.
QWidget *QuestionView::beliefs(QWidget *parent)
{
    auto *box = new ResearchBox(ResearchBox::Look().radius(10).fill(Theme::raised, 0.55), parent);
    box->setObjectName(u"beliefsBox"_s);
    auto *column = Box::column(box, 8, {16, 16, 16, 16});
    column->addWidget(new ResearchLabel(u"Lo que creías al empezar"_s, 13, QFont::DemiBold, Theme::textStrong, box));
    if (m_model.beliefs.isEmpty()) {
        auto *empty = wrapped(m_model.beliefsEmpty, 12, QFont::Normal, Theme::textFaint, box);
        empty->setObjectName(u"beliefsEmpty"_s);
        column->addWidget(empty);
    }
    for (const Belief &belief : m_model.beliefs) {
        const MarkLook look = markLook(belief.mark);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *symbol = new SymbolView(QString::fromLatin1(look.symbol), 12, look.color, box);
        symbol->setContentsMargins(0, 2, 0, 0);
        row->addWidget(symbol, 0, Qt::AlignTop);
        const bool discarded = belief.mark == Belief::Mark::discarded;
        auto *text = wrapped(belief.text, 0, QFont::Normal, discarded ? Theme::textMuted : Theme::text, box);
        text->setObjectName(u"beliefText"_s);
        // A discarded belief stays in the list, struck through and muted. The font is changed on a
        // copy and set again because font() gives read-only access.
        if (discarded) {
            QFont font = text->font();
            font.setStrikeOut(true);
            text->setFont(font);
        }
        row->addWidget(text, 1);
        const QString markText
            = belief.mark == Belief::Mark::none ? m_model.unmarkedLabel : QString::fromUtf16(look.label);
        auto *label = new ResearchLabel(markText, 11, QFont::Normal, Theme::textFaint, box);
        // The tool tip appears only when the model has put another word in place of "aún nadie".
        // The literal is compared here and stands in markLook() too, so both have to change
        // together with the model's.
        if (belief.mark == Belief::Mark::none && m_model.unmarkedLabel != u"aún nadie"_s)
            label->setToolTip(u"Tavorn lo marca al sacar lo que habéis aprendido"_s);
        label->setObjectName(u"beliefMark"_s);
        row->addWidget(label, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    return box;
}

// Returns null without a note. A note whose action is none is shown as text with no button, since
// action stays null.
QWidget *QuestionView::note(QWidget *parent)
{
    if (!m_model.note)
        return nullptr;
    // This reference is good only while building, because redraw() replaces m_model. The click
    // handler therefore copies what it needs into learn and target.
    const QuestionScreenModel::Note &note = *m_model.note;
    StyledButton *action = nullptr;
    if (note.action != QuestionScreenModel::Note::Action::none) {
        action = note.accent ? new StyledButton(AccentButtonStyle(), note.button, parent)
                             : new StyledButton(QuietButtonStyle(false), note.button, parent);
        action->setObjectName(u"noteAction"_s);
        action->setToolTip(note.toolTip);
        AppState &state = m_state;
        const QUuid question = m_questionID;
        const bool learn = note.action == QuestionScreenModel::Note::Action::learn;
        // A read note names its conversation, and a learn note falls back to the question. A learn
        // note must leave conversationID empty, or learnFromQuestion() would be given a
        // conversation's id.
        const QUuid target = note.conversationID.value_or(question);
        connect(action, &StyledButton::clicked, this, [&state, learn, target] {
            // The job may outlast this view and its button, so the handler uses the state and not
            // the view. Both jobs take the id by value, which keeps it alive after the handler is
            // gone.
            startDetached(
                &state, learn ? state.research().learnFromQuestion(target) : state.research().readConversation(target),
                logFailure(u"el trabajo de research"_s));
        });
    }
    return new TavornNote(note.text, false, action, parent);
}

} // namespace tavorn
