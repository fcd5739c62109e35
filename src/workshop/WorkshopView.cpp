/*
 * Shows one workshop by switching a stacked layout between a "no longer exists" page, made at
 * once, and the full content, built the first time the workshop is found. Signals from the
 * workshop state, Claude's usage and the stored pages only post to m_refresh, whose callback
 * refresh() reads the workshop again and updates the widgets from it. The buttons call
 * WorkshopState with the spec's ID, and the results come back through those same signals. Work
 * that can outlast the screen holds the AppState and the ID, and reaches the view only through a
 * QPointer.
 */
#include "workshop/WorkshopView.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "platform/DetachedTask.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Confirm.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/Hairline.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "workshop/WorkshopBar.h"
#include "workshop/WorkshopChangesPane.h"
#include "workshop/WorkshopChatPane.h"
#include "workshop/WorkshopLook.h"
#include "workshop/WorkshopSpecPane.h"
#include "workshop/WorkshopState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The status or "Cambio" badge: accent text in a capsule outline.
class Badge final : public QLabel
{
public:
    explicit Badge(QWidget *parent) : QLabel(parent)
    {
        setObjectName(u"workshopBadge"_s);
        setTextFormat(Qt::PlainText);
        // The wider side margins keep the text clear of the capsule's rounded ends.
        setContentsMargins(7, 1, 7, 1);
        // Fonts and colours are set inside the callback so that they are applied again when the
        // theme changes.
        followTheme(this, [this] {
            setFont(Theme::font(11));
            setLabelColor(this, Theme::accent);
        });
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor line = Theme::color(Theme::accent);
        line.setAlphaF(0.4f);
        painter.setPen(QPen(line, 1));
        // Inset by half a pixel so the one-pixel line falls on whole pixels and its outer half is
        // not clipped. A radius of half the height makes the ends full semicircles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // Ended before the base class paints the text, because a widget can have only one active
        // painter at a time.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The side panes' widths, and how narrow they may get in the smallest window.
constexpr int specWidth = 290;
constexpr int changesWidth = 400;
constexpr int specMinimum = 140;
constexpr int changesMinimum = 230;
// The width the conversation keeps before the side panes narrow.
constexpr int chatRoom = 320;

// The defaults are the full widths, so an empty value means panes that are not narrowed.
struct PaneWidths
{
    int spec = specWidth;
    int changes = changesWidth;
};

// The side panes keep their widths while the conversation has its room;
// in a narrower screen they narrow together, down to their minimums.
PaneWidths paneWidths(int screenWidth)
{
    // Full widths need 290 + 400 + 320 + 2 = 1012 pixels of screen.
    const int sides = screenWidth - 2 - chatRoom; // less the two hairlines
    if (sides >= specWidth + changesWidth)
        return {};
    // At 800 pixels, 478 are left for the sides, a share of about 0.69, giving 200 and 277. Below
    // 322 nothing is left, and the max keeps the share from going negative.
    const double share = std::max(0, sides) / double(specWidth + changesWidth);
    // The minimums win over the conversation's room: at 600 pixels the shares would be 116 and
    // 161, so the panes take 140 and 230 and the conversation gets 228.
    return {std::max(specMinimum, int(specWidth * share)), std::max(changesMinimum, int(changesWidth * share))};
}

StyledButton *barButton(const ButtonStyle &style, const QString &text, const QString &name, const QString &help,
                        QWidget *parent)
{
    auto *button = new StyledButton(style, text, parent);
    button->setObjectName(name);
    button->setToolTip(help);
    return button;
}

} // namespace

// Makes only the missing page and the connections. The closing refresh() decides which page shows
// and builds the content if there is a workshop, so the content's pointers stay null until then.
WorkshopView::WorkshopView(AppState &state, const QUuid &specID, QWidget *parent)
    : QWidget(parent), m_state(state), m_specID(specID), m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"workshopView"_s);
    m_stack = new QStackedLayout(this);

    m_missing = new QWidget(this);
    m_missing->setObjectName(u"workshopMissing"_s);
    auto *missing = new QVBoxLayout(m_missing);
    missing->setSpacing(10);
    missing->addStretch(1);
    missing->addWidget(
        themedLabel(u"Este trabajo ya no existe en este ordenador."_s, 13, QFont::Normal, Theme::textMuted, m_missing),
        0, Qt::AlignHCenter);
    auto *toBoard
        = barButton(QuietButtonStyle(false), u"Ir al tablero"_s, u"toBoard"_s, u"Volver al tablero"_s, m_missing);
    connect(toBoard, &StyledButton::clicked, this, [this] {
        AppState &state = m_state;
        // Queued on the state because showing the board may destroy this view, and the button with
        // it, while its click is still being delivered. The inner lambda captures the state, not
        // the view, for the same reason.
        QMetaObject::invokeMethod(
            &state, [&state] { state.show(AppScreen::board()); }, Qt::QueuedConnection);
    });
    missing->addWidget(toBoard, 0, Qt::AlignHCenter);
    missing->addStretch(1);
    m_stack->addWidget(m_missing);

    WorkshopState &workshops = state.workshop();
    connect(&workshops, &WorkshopState::workshopsChanged, this, [this] { m_refresh.post(); });
    connect(&workshops, &WorkshopState::workshopRunningChanged, this, [this] { m_refresh.post(); });
    connect(&workshops, &WorkshopState::buildPRChanged, this, [this] { m_refresh.post(); });
    // A save in progress disables "Guardar" through the bar's model, so its start and end need a
    // refresh too.
    connect(&workshops.saves(), &InFlight::changed, this, [this] { m_refresh.post(); });
    connect(&state.ai(), &AIState::claudeUsageChanged, this, [this] { m_refresh.post(); });
    connect(&state, &AppState::storePagesChanged, this, [this] { m_refresh.post(); });
    followTheme(this, [this] { setFont(Theme::font(13)); });
    refresh();
}

// Called by refresh() once, when the workshop is first found. Labels start empty because refresh()
// fills them from the bar's model right after; if the workshop goes away, the content stays in the
// stack, hidden.
void WorkshopView::build()
{
    m_content = new QWidget(this);
    m_content->setObjectName(u"workshopContent"_s);
    auto *column = Box::column(m_content, 0);

    auto *bar = new WorkshopBar(m_content);
    QHBoxLayout *row = bar->identityRow();
    m_code = themedLabel(QString(), 13, QFont::Normal, Theme::textMuted, bar);
    m_code->setObjectName(u"workshopCode"_s);
    m_code->setTextFormat(Qt::PlainText);
    row->addWidget(m_code);
    m_title = new ElidedLabel(QString(), bar);
    m_title->setObjectName(u"workshopTitle"_s);
    followTheme(m_title, [title = m_title] {
        title->setFont(Theme::font(13, QFont::DemiBold));
        setLabelColor(title, Theme::textStrong);
    });
    row->addWidget(m_title, 0);
    m_badge = new Badge(bar);
    // Fixed, so the row cannot stretch the capsule beyond its text.
    m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto *branchSymbol = new SymbolView(u"arrow.triangle.branch"_s, 11.5, Theme::textFaint, bar);
    row->addWidget(branchSymbol);
    // Takes back six pixels of the row's spacing, so the symbol sits close to the branch name it
    // belongs to.
    row->addSpacing(-6);
    m_branch = new ElidedLabel(QString(), bar);
    m_branch->setObjectName(u"workshopBranch"_s);
    // Branch names share the start "tavorn/" and may differ only in an ending such as "-2";
    // cutting the middle keeps both visible.
    m_branch->setElideMode(Qt::ElideMiddle);
    followTheme(m_branch, [branch = m_branch] {
        branch->setFont(WorkshopLook::mono(11.5));
        setLabelColor(branch, Theme::textFaint);
    });
    // The only stretching item of these, so the branch name takes the room left over by the title
    // and badge.
    row->addWidget(m_branch, 1);

    row = bar->actionsRow();
    m_usage = themedLabel(QString(), 12, QFont::Normal, Theme::textFaint, bar);
    m_usage->setObjectName(u"workshopUsage"_s);
    m_usage->setToolTip(u"Lo gastado de tu plan de Claude en las últimas 5 horas"_s);
    row->addWidget(m_usage);

    m_try = barButton(QuietButtonStyle(false), u"Probar"_s, u"tryWorkshop"_s,
                      u"Tavorn lo compila y lo arranca, y te dice cómo verlo"_s, bar);
    connect(m_try, &StyledButton::clicked, this, [this] { m_state.workshop().tryWorkshop(m_specID); });
    row->addWidget(m_try);
    m_save = barButton(QuietButtonStyle(false), u"Guardar"_s, u"saveWorkshop"_s,
                       u"Hace un commit en la rama con todo lo hecho"_s, bar);
    connect(m_save, &StyledButton::clicked, this, &WorkshopView::save);
    row->addWidget(m_save);
    // This button and "Subir y abrir PR" take turns: refresh() shows this one once there is a pull
    // request and the other until then.
    m_viewPR = barButton(QuietButtonStyle(true), u"Ver el PR"_s, u"viewPR"_s, QString(), bar);
    connect(m_viewPR, &StyledButton::clicked, this, [this] {
        if (m_bar && m_bar->pullRequest)
            m_state.openURL(*m_bar->pullRequest);
    });
    row->addWidget(m_viewPR);
    m_publish = barButton(QuietButtonStyle(true), u"Subir y abrir PR"_s, u"publishWorkshop"_s,
                          u"Tavorn sube la rama y abre el PR en GitHub; nada se fusiona solo"_s, bar);
    connect(m_publish, &StyledButton::clicked, this, [this] { m_state.workshop().publishWorkshop(m_specID); });
    row->addWidget(m_publish);
    m_discard
        = barButton(LinkButtonStyle(), u"Descartar"_s, u"discardWorkshop"_s, u"Borra la rama y la copia aparte"_s, bar);
    // The link's colour is taken from the palette, which is set again with each theme.
    followTheme(m_discard, [discard = m_discard] {
        QPalette palette = discard->palette();
        palette.setColor(QPalette::ButtonText, Theme::color(Theme::textFaint));
        discard->setPalette(palette);
    });
    connect(m_discard, &StyledButton::clicked, this, &WorkshopView::confirmDiscard);
    row->addWidget(m_discard);
    column->addWidget(bar);
    column->addWidget(new Hairline(Qt::Horizontal, m_content));

    auto *panes = new QHBoxLayout;
    panes->setSpacing(0);
    m_spec = new WorkshopSpecPane(m_state, m_specID, m_content);
    connect(m_spec, &WorkshopSpecPane::ideaNeedsConfirmation, this, [this] {
        AppState &state = m_state;
        const QUuid id = m_specID;
        // Leaving the spec this way asks the same question as "Descartar", and goes on only from
        // the box's destructive button.
        confirm([&state, id] {
            // The state and ID are parameters, not captures: a coroutine's parameters live in its
            // frame, while the captures would die with this temporary lambda at the first wait.
            startStateTask(state, [](AppState &state, QUuid id) -> QCoro::Task<void> {
                co_await state.workshop().changeToIdea(id, true);
            }(state, id));
        });
    });
    panes->addWidget(m_spec);
    panes->addWidget(new Hairline(Qt::Vertical, m_content));
    m_chat = new WorkshopChatPane(m_state, m_specID, m_content);
    panes->addWidget(m_chat, 1);
    panes->addWidget(new Hairline(Qt::Vertical, m_content));
    m_changes = new WorkshopChangesPane(m_state, m_specID, m_content);
    // The changed files arrive after the bar is filled, and "Subir y abrir PR" depends on whether
    // there are any, so it is worked out again when they show.
    connect(m_changes, &WorkshopChangesPane::changesShown, this, &WorkshopView::refreshPublish);
    panes->addWidget(m_changes);
    column->addLayout(panes, 1);
    // The view may already have its size, in which case no resize event would come to narrow the
    // new panes.
    fitPanes();
    m_stack->addWidget(m_content);
}

void WorkshopView::fitPanes()
{
    // Resize events can arrive while only the missing page exists.
    if (!m_content)
        return;
    const PaneWidths widths = paneWidths(width());
    // With both sides fixed, the conversation is the one pane that absorbs the rest of the width.
    m_spec->setFixedWidth(widths.spec);
    m_changes->setFixedWidth(widths.changes);
}

void WorkshopView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitPanes();
}

void WorkshopView::refresh()
{
    m_refresh.done();
    const std::optional<Workshop> workshop = m_state.workshop().workshop(m_specID);
    if (!workshop) {
        m_stack->setCurrentWidget(m_missing);
        // Forgotten so that a workshop that comes back counts as newly opened and has its changed
        // files read again.
        m_running.reset();
        return;
    }
    if (!m_content)
        build();
    m_stack->setCurrentWidget(m_content);

    const WorkshopBarModel bar = WorkshopBarModel::of(m_state, *workshop);
    // m_bar starts empty, which equals no model, so the first pass fills every widget; later ones
    // touch them only when something in the model changed.
    if (bar != m_bar) {
        m_bar = bar;
        m_code->setText(bar.code);
        m_code->setVisible(!bar.code.isEmpty());
        m_title->setFullText(bar.title);
        m_badge->setText(bar.badge);
        m_branch->setFullText(bar.branch);
        m_usage->setText(bar.usage.value_or(QString()));
        m_usage->setVisible(bar.usage.has_value());
        m_try->setEnabled(!bar.running);
        m_save->setEnabled(!bar.running && !bar.saving);
        m_viewPR->setVisible(bar.pullRequest.has_value());
        m_viewPR->setToolTip(bar.pullRequest ? bar.pullRequest->toString() : QString());
        m_publish->setVisible(!bar.pullRequest);
        m_discard->setEnabled(!bar.running);
    }
    // Outside the comparison above because it also depends on the changed files, which the bar's
    // model does not carry.
    refreshPublish();
    m_spec->refresh();
    // The changed files are read when the screen opens and when this
    // workshop's turn starts or ends.
    if (m_running != bar.running) {
        // The empty optional differs from both true and false, so the first refresh reads the
        // files whether or not a turn is running.
        m_running = bar.running;
        reloadChanges();
    }
}

void WorkshopView::refreshPublish()
{
    // refresh() sets m_bar only after build() has returned, so when it holds a value m_changes
    // exists too.
    if (m_publish && m_bar)
        m_publish->setEnabled(!m_bar->running && !m_changes->changes().isEmpty());
}

void WorkshopView::reloadChanges()
{
    startDetached(m_changes, m_changes->reloadChanges(), logFailure(u"leer los cambios del taller"_s));
}

void WorkshopView::save()
{
    // The method is public, so it can't rely on the button being disabled. The saves are asked
    // directly because m_bar is only as recent as the last refresh.
    if (!m_chat || (m_bar && m_bar->running) || m_state.workshop().saves().isHeld(m_specID.toString()))
        return;
    QPointer self(this);
    AppState &state = m_state;
    const QUuid id = m_specID;
    // The commit goes on when the screen is left; its answer shows only here.
    startStateTask(state, [](AppState &state, QUuid id, QPointer<WorkshopView> self) -> QCoro::Task<void> {
        const QString answer = co_await state.workshop().saveWorkshop(id);
        // By now the commit has been tried; a closed screen only skips the note and the reload.
        // The view is checked again after the reload, which is another wait.
        if (!self)
            co_return;
        self->m_chat->setNote(answer);
        co_await self->m_changes->reloadChanges();
        if (self)
            Q_EMIT self->saved();
    }(state, id, self));
}

void WorkshopView::confirmDiscard()
{
    if (m_bar && m_bar->running)
        return;
    AppState &state = m_state;
    const QUuid id = m_specID;
    // Captures the state and ID rather than the view, so the discard doesn't depend on this screen
    // staying open.
    confirm([&state, id] { startStateTask(state, state.workshop().discardWorkshop(id)); });
}

void WorkshopView::confirm(std::function<void()> confirmed)
{
    const std::optional<Workshop> workshop = m_state.workshop().workshop(m_specID);
    // One question at a time: while a box is on screen, further requests are dropped. The QPointer
    // turns null when the closed box is deleted, which allows the next one.
    if (!workshop || m_confirmation)
        return;
    const ConfirmBox asked = tavorn::confirm(
        window(),
        {{u"¿Descartar este trabajo?"_s,
          u"Se borran la copia aparte y su rama en este ordenador. Lo que no hayas subido se pierde."_s},
         u"Descartar la rama "_s + workshop->branch});
    QMessageBox *box = asked.box;
    box->setObjectName(u"discardConfirmation"_s);
    // Window modality with open() blocks the window's input but returns at once, without a nested
    // event loop in which this view could be destroyed.
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    asked.action->setObjectName(u"confirmDiscard"_s);
    asked.cancel->setObjectName(u"cancelDiscard"_s);
    // Tied to this one button, so cancelling or closing the box runs nothing. With the box as
    // context, the connection and the stored callback go when it does.
    connect(asked.action, &QAbstractButton::clicked, box, [confirmed = std::move(confirmed)] { confirmed(); });
    m_confirmation = box;
    box->open();
}

} // namespace tavorn
