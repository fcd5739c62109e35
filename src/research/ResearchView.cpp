/*
 * Shows the research home by turning a ResearchHomeModel into one widget holding all the blocks
 * below the fixed header. Changes in the pages, the selected product or the AI job post a redraw,
 * which computes a new model and swaps the whole widget if needed. Buttons lead out in two ways:
 * through ask(), which opens the sheet with whatever m_suggested holds, or through showLater() to
 * a question's own screen. Since the blocks are short-lived, anything that must outlast a redraw,
 * such as the scroll area and the sheet, belongs to the view itself.
 */
#include "research/ResearchView.h"

#include "ai/AIState.h"
#include "ai/PMJobRow.h"
#include "app/AppState.h"
#include "app/NavigationLater.h"
#include "platform/DetachedTask.h"
#include "research/CardGrid.h"
#include "research/NewQuestionSheet.h"
#include "research/QuestionCard.h"
#include "research/ResearchBox.h"
#include "research/ResearchHeader.h"
#include "research/ResearchLabel.h"
#include "research/TavornNote.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QLabel *wrapped(const QString &text, double size, QFont::Weight weight, ColorPair color, QWidget *parent)
{
    auto *label = new ResearchLabel(text, size, weight, color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Lets a click on a text or icon reach the button around it instead of stopping at the child. It
// covers nested children but not the given widget, and only those that exist by now, so call it
// once the content is complete.
void passMouseThrough(QWidget *inside)
{
    for (QWidget *child : inside->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QWidget *firstQuestionCard(ResearchView *view, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), parent);
    button->setObjectName(u"firstQuestion"_s);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setToolTip(u"Escribe lo que quieres saber"_s);
    auto *outer = Box::column(button);
    auto *box = new ResearchBox(ResearchBox::Look().radius(10).dash(4, 3), button);
    outer->addWidget(box);
    auto *column = Box::column(box, 6, {16, 16, 16, 16});
    column->addWidget(wrapped(u"Tu primera pregunta"_s, 0, QFont::DemiBold, Theme::text, box));
    column->addWidget(wrapped(u"Por ejemplo: «¿Cómo apuntan hoy sus gastos?» o «¿Por qué dejan de usarlo a la segunda "
                              "semana?»"_s,
                              12, QFont::Normal, Theme::textFaint, box));
    passMouseThrough(box);
    QObject::connect(button, &StyledButton::clicked, view, &ResearchView::ask);
    return button;
}

QWidget *learnedRow(AppState &state, const ResearchHomeModel::Learned &learned, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), parent);
    button->setObjectName(u"learnedRow"_s);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setToolTip(plainToolTip(learned.toolTip));
    auto *outer = Box::column(button, 0);
    auto *line = new QWidget(button);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::color(Theme::border));
    line->setPalette(palette);
    outer->addWidget(line);
    // The row has no widget of its own: its labels are children of the button, and addLayout()
    // below hands the row to the outer layout.
    auto *row = Box::row(nullptr, 10, {0, 9, 0, 9});
    row->addWidget(new SymbolView(u"diamond.fill"_s, 8, Theme::accent, button), 0, Qt::AlignTop);
    row->addWidget(wrapped(learned.main, 0, QFont::Normal, Theme::textStrong, button), 1);
    row->addSpacing(12);
    row->addWidget(wrapped(learned.detail, 12, QFont::Normal, Theme::textFaint, button), 0, Qt::AlignTop);
    outer->addLayout(row);
    passMouseThrough(button);
    // The handler keeps a copy of the id, because the learned entry belongs to a model that the
    // next redraw replaces.
    const QUuid id = learned.questionID;
    QObject::connect(button, &StyledButton::clicked, button,
                     [&state, id] { showLater(state, AppScreen::researchQuestion(id)); });
    return button;
}

} // namespace

ResearchView::ResearchView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"researchView"_s);
    auto *layout = Box::column(this, 0);

    auto *ask = new StyledButton(AccentButtonStyle(), u"Nueva pregunta"_s, this);
    ask->setObjectName(u"newQuestion"_s);
    ask->setToolTip(u"Escribe lo que quieres saber de quien usará tu producto"_s);
    connect(ask, &StyledButton::clicked, this, [this] {
        // This button is for the person's own question, so a spec left over from an earlier
        // suggestion must not reach the sheet.
        m_suggested.reset();
        this->ask();
    });
    layout->addWidget(new ResearchHeader(u"Research"_s, {}, ask, this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // A bar that is always there keeps the column's width the same whether or not the content
    // needs scrolling.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *page = new QWidget(m_scroll);
    auto *centre = Box::row(page, Box::styleSpacing, {40, 24, 40, 24});
    auto *columnWidget = new QWidget(page);
    // 980 less the two side margins of 40 leaves at most 900 for the column.
    columnWidget->setMaximumWidth(980 - 80);
    m_column = Box::column(columnWidget, 24);
    centre->addStretch(0);
    centre->addWidget(columnWidget, 1);
    centre->addStretch(0);
    m_scroll->setWidget(page);
    layout->addWidget(m_scroll, 1);

    // Posted rather than run inside the signal: redraw() deletes the blocks, and a widget among
    // them may be what set off the change.
    for (auto signal : {&AppState::storePagesChanged, &AppState::selectedProductIDChanged})
        connect(&state, signal, this, [this] { m_redraw.post(); });
    connect(&state.ai(), &AIState::pmJobChanged, this, [this] { m_redraw.post(); });
    // The first drawing is done directly and needs m_scroll and m_column, so it comes after the
    // layout is built.
    redraw();
}

void ResearchView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Asks for the status on every showing until one is known, and not again after that.
    if (!m_state.ai().claudeStatus())
        startDetached(this, m_state.ai().refreshClaudeStatus(), logFailure(u"leer el estado de Claude Code"_s));
}

void ResearchView::ask()
{
    // One sheet at a time. Closing it leads to deleteLater, and the QPointer turns null once it is
    // gone, which lets the next call open a new one.
    if (m_sheet)
        return;
    // The view is the parent, not the blocks the clicked button may sit in, so a redraw behind the
    // open sheet leaves it alone.
    m_sheet = new NewQuestionSheet(m_state, m_suggested, this);
    connect(m_sheet, &QDialog::finished, m_sheet, &QObject::deleteLater);
    m_sheet->open();
}

void ResearchView::redraw()
{
    m_redraw.done();
    ResearchHomeModel model = ResearchHomeModel::of(m_state);
    // An equal model needs no new widgets. While a job shows, the blocks are rebuilt anyway,
    // because its row is made from pmJob() and not from the model.
    if (m_drawn && model == m_model && !m_model.showsJob)
        return;
    m_model = std::move(model);
    m_drawn = true;
    // Read before the old blocks go, since removing them can change the bar's range and with it
    // the value.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Deleting the widget also takes it out of the column, along with its child widgets and their
    // connections. On the first run the pointer is null and nothing happens.
    delete m_blocks;
    m_blocks = buildBlocks();
    m_column->addWidget(m_blocks);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Reads m_model, so redraw() stores the new model first. Every widget made here descends from
// blocks, which is what lets redraw() clear the page with one delete. The caller adds the result
// to the column.
QWidget *ResearchView::buildBlocks()
{
    auto *blocks = new QWidget(this);
    auto *column = Box::column(blocks, 24);

    auto *intro = new QVBoxLayout;
    intro->setSpacing(4);
    intro->addWidget(wrapped(u"Habla con quien usará tu producto"_s, 20, QFont::DemiBold, Theme::textStrong, blocks));
    intro->addWidget(wrapped(u"Escribe lo que quieres saber. Tavorn te prepara las preguntas y a quién buscar; tú "
                             "hablas con la gente y pegas lo que te dijeron."_s,
                             0, QFont::Normal, Theme::textMuted, blocks));
    column->addLayout(intro);

    // The job is dereferenced without a check: showsJob has to mean that pmJob() holds one, and
    // the model was computed just before in the same redraw.
    if (m_model.showsJob)
        column->addWidget(new PMJobRow(m_state, *m_state.ai().pmJob(), {}, blocks));

    if (const auto &suggestion = m_model.suggestion) {
        auto *button = new StyledButton(QuietButtonStyle(false), suggestion->button, blocks);
        button->setObjectName(u"askForSpec"_s);
        button->setToolTip(suggestion->toolTip);
        // Copied for the handler, which runs later, when m_model may already be another one.
        const PageSummary spec = suggestion->spec;
        connect(button, &StyledButton::clicked, this, [this, spec] {
            m_suggested = spec;
            ask();
        });
        column->addWidget(new TavornNote(suggestion->text, true, button, blocks));
    }

    auto *questions = new QVBoxLayout;
    questions->setSpacing(10);
    questions->addWidget(new ResearchLabel(u"Lo que quiero saber"_s, 14, QFont::DemiBold, Theme::textStrong, blocks));
    // Without questions the invitation card stands above a grid that is still created, but empty.
    if (m_model.cards.isEmpty())
        questions->addWidget(firstQuestionCard(this, blocks));
    auto *grid = new CardGrid(260, 14, blocks);
    grid->setObjectName(u"questionGrid"_s);
    QList<QWidget *> cards;
    for (const ResearchHomeModel::Card &card : m_model.cards)
        cards.append(makeQuestionCard(m_state, card, grid));
    grid->setCards(cards);
    questions->addWidget(grid);
    column->addLayout(questions);

    if (!m_model.learned.isEmpty()) {
        auto *learned = new QVBoxLayout;
        learned->setSpacing(0);
        auto *header = Box::row(nullptr, 8, {0, 0, 0, 6});
        // Aligned by baseline, so the title in size 14 and the remark in size 12 stand on one line
        // of writing.
        header->addWidget(
            new ResearchLabel(u"Lo que hemos aprendido"_s, 14, QFont::DemiBold, Theme::textStrong, blocks), 0,
            Qt::AlignBaseline);
        header->addWidget(
            new ResearchLabel(u"y qué cambió en el producto"_s, 12, QFont::Normal, Theme::textFaint, blocks), 0,
            Qt::AlignBaseline);
        header->addStretch(1);
        learned->addLayout(header);
        for (const ResearchHomeModel::Learned &line : m_model.learned)
            learned->addWidget(learnedRow(m_state, line, blocks));
        column->addLayout(learned);
    }

    auto *privacy = new QHBoxLayout;
    privacy->setSpacing(8);
    privacy->addWidget(new SymbolView(u"hand.raised"_s, 12, Theme::textFaint, blocks), 0, Qt::AlignTop);
    privacy->addWidget(wrapped(u"Cuida a quien te ayuda: no guardes su nombre real, correo ni teléfono. Tavorn los "
                               "quita al leer, pero lo más seguro es no escribirlos."_s,
                               12, QFont::Normal, Theme::textFaint, blocks),
                       1);
    column->addLayout(privacy);
    // Takes up spare height, so that short content stays at the top.
    column->addStretch(1);
    return blocks;
}

} // namespace tavorn
