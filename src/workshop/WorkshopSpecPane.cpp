/*
 * Shows one page as a requested change, as a spec's lines or as an empty widget. refresh() takes a
 * Content snapshot from the state and, when it differs from the last one, build() replaces the
 * single child widget with a new pane. The panes are therefore never updated in place. Their
 * buttons act on AppState or its workshop state, and a change that can't become an idea without
 * confirmation is reported through a signal.
 */
#include "workshop/WorkshopSpecPane.h"

#include "app/AppState.h"
#include "app/StateTask.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "workshop/WorkshopLook.h"
#include "workshop/WorkshopPage.h"
#include "workshop/WorkshopSpecLines.h"
#include "workshop/WorkshopState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using LineKind = WorkshopSpecLines::Line::Kind;

QWidget *taskLine(const WorkshopSpecLines::Line &line, QWidget *parent)
{
    const bool done = line.kind == LineKind::doneTask;
    const ColorPair color = done ? Theme::textFaint : Theme::textBody;
    auto *row = new QWidget(parent);
    row->setObjectName(done ? u"doneTask"_s : u"openTask"_s);
    auto *parts = Box::row(row, 6);
    parts->addWidget(new SymbolView(done ? u"checkmark.square.fill"_s : u"square"_s, 13, color, row), 0, Qt::AlignTop);
    QLabel *text = wrappedLabel(line.text, 13, QFont::Normal, color, row);
    if (done) {
        // The font is rebuilt from Theme::font() here, so the strike-out has to be set along with
        // it or it would be lost.
        followTheme(text, [text] {
            QFont font = Theme::font(13);
            font.setStrikeOut(true);
            text->setFont(font);
        });
    }
    parts->addWidget(text, 1);
    return row;
}

// Parses one source line and builds its widget. Headings and tasks use wrappedLabel(), while
// bullets and plain lines go through markdownLabel() so that their links work.
QWidget *specLine(AppState &state, const QString &source, QWidget *parent)
{
    const WorkshopSpecLines::Line line = WorkshopSpecLines::specLine(source);
    switch (line.kind) {
    case LineKind::heading: {
        QLabel *label
            = wrappedLabel(line.text, 13, QFont::DemiBold, line.accent ? Theme::accent : Theme::textStrong, parent);
        label->setObjectName(u"heading"_s);
        label->setContentsMargins(0, 10, 0, 0);
        return label;
    }
    case LineKind::doneTask:
    case LineKind::openTask:
        return taskLine(line, parent);
    case LineKind::bullet:
    case LineKind::plain: {
        QLabel *label = WorkshopLook::markdownLabel(state, line.text, parent);
        label->setObjectName(line.kind == LineKind::bullet ? u"bullet"_s : u"plain"_s);
        followTheme(label, [label] {
            label->setFont(Theme::font(13));
            // Starts from the label's own palette so that only the text and link colours change.
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Theme::color(Theme::textBody));
            palette.setColor(QPalette::Link, Theme::color(Theme::accent));
            label->setPalette(palette);
        });
        return label;
    }
    }
    // Reached only by a value outside the enum, as each kind returns above.
    return nullptr;
}

} // namespace

// Gives the empty kind when the page isn't in the state's list. A change carries no text and a
// spec never sets tooBig, so each kind is compared in refresh() only by what its pane shows.
WorkshopSpecPane::Content WorkshopSpecPane::Content::of(AppState &state, const QUuid &specID)
{
    Content content;
    const std::optional<PageSummary> page = WorkshopPage::find(state, specID);
    if (!page)
        return content;
    content.title = page->title;
    content.code = page->code().value_or(QString());
    if (state.workshop().isChange(*page)) {
        content.kind = Kind::change;
        const std::optional<Workshop> workshop = state.workshop().workshop(specID);
        // A change without a workshop counts as not too big.
        content.tooBig = workshop && workshop->tooBig;
    } else {
        content.kind = Kind::spec;
        content.text = WorkshopPage::content(state, specID);
    }
    return content;
}

QString WorkshopSpecPane::Content::changeSentence() const
{
    return u"Tarjeta %1 del tablero. Al subirlo, Tavorn lo apunta en «Mejoras» de la próxima versión."_s.arg(code);
}

WorkshopSpecPane::WorkshopSpecPane(AppState &state, const QUuid &specID, QWidget *parent)
    : QWidget(parent), m_state(state), m_specID(specID)
{
    setObjectName(u"specPane"_s);
    // The layout must exist before refresh(), which adds the first pane to it.
    m_column = Box::column(this);
    refresh();
}

void WorkshopSpecPane::refresh()
{
    const Content content = Content::of(m_state, m_specID);
    // A default Content equals the one for a page that isn't found, so m_built is needed to make
    // the first call build something. Later calls with equal content keep the widgets, and with
    // them the scroll position and any selected text.
    if (m_built && content == m_content)
        return;
    m_built = true;
    m_content = content;
    build(content);
}

void WorkshopSpecPane::build(const Content &content)
{
    if (m_shown) {
        // Hidden at once but deleted from the event loop, so a refresh triggered by one of the
        // pane's own buttons doesn't destroy that button while its signal is still running.
        m_shown->hide();
        m_shown->deleteLater();
        m_shown = nullptr;
    }
    switch (content.kind) {
    case Content::Kind::empty:
        m_shown = new QWidget(this);
        break;
    case Content::Kind::change:
        m_shown = changePane(content);
        break;
    case Content::Kind::spec:
        m_shown = specPane(content);
        break;
    }
    m_column->addWidget(m_shown);
}

QWidget *WorkshopSpecPane::changePane(const Content &content)
{
    auto *pane = new QWidget(this);
    pane->setObjectName(u"changePane"_s);
    auto *column = Box::column(pane, 10, {18, 18, 18, 18});
    column->addWidget(wrappedLabel(u"EL CAMBIO"_s, 11, QFont::DemiBold, Theme::textFaint, pane));
    QLabel *title = wrappedLabel(content.title, 13, QFont::Normal, Theme::textStrong, pane);
    title->setObjectName(u"changeTitle"_s);
    column->addWidget(title);
    column->addWidget(wrappedLabel(content.changeSentence(), 12, QFont::Normal, Theme::textMuted, pane));
    if (content.tooBig) {
        auto *box = new RoundedBox(Theme::accent, 0.06, Theme::accent, 0.3, 10, pane);
        box->setObjectName(u"tooBig"_s);
        auto *inside = Box::column(box, 8, {12, 12, 12, 12});
        inside->addWidget(wrappedLabel(u"Tavorn cree que esto es más grande que un cambio."_s, 13, QFont::DemiBold,
                                       Theme::accent, box));
        auto *idea = new StyledButton(QuietButtonStyle(true), u"Pasarlo a idea"_s, box);
        idea->setObjectName(u"toIdea"_s);
        idea->setToolTip(u"La tarjeta vuelve a Research para pensarla, y se descarta esta rama"_s);
        connect(idea, &StyledButton::clicked, this, &WorkshopSpecPane::toIdea);
        inside->addWidget(idea, 0, Qt::AlignLeft);
        auto *anyway = new StyledButton(QuietButtonStyle(false), u"Hazlo igualmente"_s, box);
        anyway->setObjectName(u"doAnyway"_s);
        anyway->setToolTip(u"Tavorn lo hace aunque sea grande"_s);
        // The last argument makes the sentence appear in the conversation as the person's own
        // message.
        connect(anyway, &StyledButton::clicked, this,
                [this] { m_state.workshop().sendToWorkshop(m_specID, u"Hazlo igualmente, como cambio."_s, true); });
        inside->addWidget(anyway, 0, Qt::AlignLeft);
        column->addWidget(box);
    }
    // Takes up the spare height, which keeps the content at the top.
    column->addStretch(1);
    return pane;
}

QWidget *WorkshopSpecPane::specPane(const Content &content)
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"specScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The pane follows the viewport's width, so long lines wrap. That is why no horizontal scroll
    // bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *pane = new QWidget(scroll);
    pane->setObjectName(u"specLines"_s);
    pane->setAutoFillBackground(false);
    auto *column = Box::column(pane, 4, {18, 18, 18, 18});
    // Created without a widget; addLayout() below gives it its place in the pane. The label and
    // button get the pane as their parent explicitly.
    auto *header = Box::row(nullptr, Box::styleSpacing, {0, 0, 0, 6});
    header->addWidget(themedLabel(u"LA SPEC"_s, 11, QFont::DemiBold, Theme::textFaint, pane));
    header->addStretch(1);
    auto *open = new StyledButton(LinkButtonStyle(), u"Abrir"_s, pane);
    open->setObjectName(u"openSpec"_s);
    open->setToolTip(u"Abrir la spec en el editor"_s);
    followTheme(open, [open] {
        open->setFont(Theme::font(11));
        QPalette palette = open->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::textMuted));
        open->setPalette(palette);
    });
    connect(open, &StyledButton::clicked, this, [this] {
        // The window replaces this screen with the editor at once.
        AppState &state = m_state;
        // Copied because the queued call may run after this pane is gone, so it must not capture
        // the pane. Queuing also lets the click finish before the button's screen is replaced.
        // With the state as context, the call is dropped if the state goes first.
        const QUuid id = m_specID;
        QMetaObject::invokeMethod(
            &state, [&state, id] { state.setSelectedPageID(id); }, Qt::QueuedConnection);
    });
    header->addWidget(open);
    column->addLayout(header);
    // Text without any non-blank line leaves just the header.
    for (const QString &line : WorkshopSpecLines::lines(content.text))
        column->addWidget(specLine(m_state, line, pane));
    column->addStretch(1);
    // Comes after the layout is in place, because QScrollArea expects the widget to have its
    // layout before taking it.
    scroll->setWidget(pane);
    return scroll;
}

void WorkshopSpecPane::toIdea()
{
    AppState &state = m_state;
    QPointer self(this);
    const QUuid id = m_specID;
    // The lambda captures nothing, because its closure is destroyed at the end of this statement
    // while the coroutine may still be waiting. The id and the pointer are passed as parameters,
    // which are copied into the coroutine's frame.
    startStateTask(state, [](AppState &state, QUuid id, QPointer<WorkshopSpecPane> self) -> QCoro::Task<void> {
        const bool done = co_await state.workshop().changeToIdea(id, false);
        // The call passed false for the confirmation, so a false result leads to asking the
        // person. The pane may have been closed during the wait, hence the check on self.
        if (!done && self)
            Q_EMIT self->ideaNeedsConfirmation();
    }(state, id, self));
}

} // namespace tavorn
