/*
 * Builds the sheet's widgets once and then runs two flows side by side. Changes in AIState reach
 * refresh, which turns that state into an EngineSheetModel and copies it into the widgets. Showing
 * the sheet starts a loop: check launches poll, poll asks for Claude Code's status, and m_next
 * leads back to check until the sheet hides or an outcome is reached. The two outcomes,
 * becameReady and skip, share m_decided, so the first one wins and the other returns at once.
 */
#include "start/EngineNeededSheet.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "platform/Clock.h"
#include "platform/DetachedTask.h"
#include "start/EngineReadiness.h"
#include "start/EngineSheetModel.h"
#include "start/StartWidgets.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/BetaBadge.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RaisedBlock.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/style/WrappedText.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

// The number of a step, or its check mark once done.
class EngineNeededSheet::StepCircle final : public QWidget
{
public:
    StepCircle(int number, QWidget *parent) : QWidget(parent), m_number(number) { setFixedSize(22, 22); }

    void setDone(bool done)
    {
        // refresh calls this on every state change, so an unchanged value must not cost a repaint.
        if (done == m_done)
            return;
        m_done = done;
        update();
    }
    bool isDone() const { return m_done; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor green = Theme::color(Theme::green);
        const QColor accent = Theme::color(Theme::accent);
        painter.setPen(QPen(m_done ? green : accent, 1.5));
        painter.setBrush(m_done ? QBrush(green) : QBrush(Qt::NoBrush));
        // Inset by half the 1.5 pen, so the whole stroke falls inside the widget instead of being
        // cut at its edges.
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        if (m_done) {
            const int side = Theme::s(10);
            // Centred by halving what is left over: a mark of 10 in the 22 wide circle starts at
            // 6.
            const QRect mark(QPoint((width() - side) / 2, (height() - side) / 2), QSize(side, side));
            Symbols::paint(painter, mark, u"checkmark", Theme::color(Theme::window));
            return;
        }
        painter.setPen(accent);
        painter.setFont(Theme::font(11, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_done = false;
};

// The widgets are built first and the signals connected after, because refresh writes to every
// widget member without a null check. Polling does not start here but in showEvent.
EngineNeededSheet::EngineNeededSheet(AppState &state, std::function<void()> onReady, std::function<void()> onSkip,
                                     QWidget *parent)
    : ScrollingSheet(QSize(560, 500), 24, 20, parent),
      m_state(state),
      m_onReady(std::move(onReady)),
      m_onSkip(std::move(onSkip)),
      m_next(state.clock().createTimer())
{
    setObjectName(u"engineNeededSheet"_s);
    followTheme(this, [this] { setFont(Theme::font(13)); });

    QVBoxLayout *stack = body();
    stack->addWidget(header());
    stack->addWidget(step(1, u"Instalar Claude Code"_s, installContent(), &m_installCircle));
    m_signInText = StartWidgets::paragraph(QString(), 13, Theme::textMuted, bodyWidget());
    m_signInText->setObjectName(u"engineSignInText"_s);
    stack->addWidget(step(2, u"Entrar con tu cuenta de Claude"_s, m_signInText, &m_signInCircle));
    stack->addWidget(actionBlock());
    stack->addWidget(noPlanBox());
    stack->addStretch(1);
    setFooter(bottomBar());

    // One shot per look: poll starts the timer again only after its look has ended, so a slow look
    // is never overtaken by the next.
    m_next->setSingleShot(true);
    connect(m_next.get(), &ClockTimer::timeout, this, &EngineNeededSheet::check);
    AIState &ai = state.ai();
    for (auto changed : {&AIState::claudeStatusChanged, &AIState::claudeConnectingChanged,
                         &AIState::claudeConnectErrorChanged, &AIState::claudeDownloadedMBChanged})
        connect(&ai, changed, this, &EngineNeededSheet::refresh);
    refresh();
}

// A sheet destroyed while on screen still holds its place in the watching count. It is given back
// here because a hide during the base class destructor no longer reaches this class's hideEvent.
EngineNeededSheet::~EngineNeededSheet()
{
    if (m_onScreen)
        m_state.ai().setClaudeWatching(m_state.ai().claudeWatching() - 1);
}

QDialog *EngineNeededSheet::present(QWidget *window, AppState &state, std::function<void()> onReady,
                                    std::function<void()> onSkip)
{
    // Made without a parent: makeSheet puts it in the dialog, whose deletion on close takes the
    // sheet along.
    auto *sheet = new EngineNeededSheet(state, std::move(onReady), std::move(onSkip));
    QDialog *dialog = makeSheet(window, sheet);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Closed any other way (the window's own close, the dialog's Escape), the
    // sheet counts as left without the engine.
    connect(dialog, &QDialog::rejected, sheet, &EngineNeededSheet::skip);
    dialog->open();
    return dialog;
}

QWidget *EngineNeededSheet::header()
{
    auto *header = new QWidget;
    auto *column = Box::column(header, 8);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *title = themedLabel(u"Para pensar necesito Claude Code"_s, 18, QFont::DemiBold, Theme::textStrong, header);
    title->setObjectName(u"engineSheetTitle"_s);
    titleRow->addWidget(title);
    titleRow->addWidget(new BetaBadge(header));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addWidget(StartWidgets::paragraph(
        u"Uso el Claude Code de este ordenador con tu suscripción de Claude (Pro o Max): no pagas nada más. Solo leo "
        "tu código y escribo en Tavorn; nunca cambio tus archivos."_s,
        13, Theme::textMuted, header));
    return header;
}

// Lays out one numbered row and hands its circle back through `circle`, so that refresh can tick
// it later.
QWidget *EngineNeededSheet::step(int number, const QString &title, QWidget *content, StepCircle **circle)
{
    auto *step = new QWidget;
    auto *row = Box::row(step, 12);
    *circle = new StepCircle(number, step);
    row->addWidget(*circle, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(themedLabel(title, 0, QFont::DemiBold, Theme::textStrong, step));
    // The content comes from outside, with no parent or with another one; from here on the step
    // owns it.
    content->setParent(step);
    texts->addWidget(content);
    row->addLayout(texts, 1);
    return step;
}

QWidget *EngineNeededSheet::installContent()
{
    auto *content = new QWidget;
    auto *column = Box::column(content, 6);
    m_bar = new QProgressBar(content);
    m_bar->setObjectName(u"engineInstallBar"_s);
    // The model's progress runs from 0 to 1 and the bar takes whole numbers, so 1000 steps keep
    // its movement smooth.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setMaximumWidth(320);
    followTheme(m_bar, [bar = m_bar] {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Highlight, Theme::color(Theme::primary));
        palette.setColor(QPalette::Base, Theme::color(Theme::border));
        bar->setPalette(palette);
    });
    column->addWidget(m_bar);
    m_installText = new WrappedText(content);
    m_installText->setLineSpacing(3);
    // The progress line is smaller than the description.
    followTheme(m_installText, [this] { m_installText->setTextFont(Theme::font(m_showsProgress ? 12 : 13)); });
    m_installText->setObjectName(u"engineInstallText"_s);
    column->addWidget(m_installText);
    return content;
}

QWidget *EngineNeededSheet::actionBlock()
{
    auto *block = new QWidget;
    // The left margin of 34 is the circle's 22 plus the step row's spacing of 12, which lines the
    // button up with the steps' texts.
    auto *column = Box::column(block, 8, {34, 0, 0, 0});
    m_connect = new StyledButton(AccentButtonStyle(), QString(), block);
    m_connect->setObjectName(u"engineConnect"_s);
    m_connect->setToolTip(u"Instala Claude Code si falta y abre el inicio de sesión de Claude"_s);
    // The click changes no widget itself: the connecting text, the downloaded MB and an error come
    // back through AIState's signals and refresh.
    connect(m_connect, &StyledButton::clicked, this, [this] { startStateTask(m_state, m_state.ai().connectClaude()); });
    column->addWidget(m_connect, 0, Qt::AlignLeft);
    m_error = wrappedLabel(QString(), 12, QFont::Normal, Theme::red, block);
    m_error->setObjectName(u"engineError"_s);
    column->addWidget(m_error);
    return block;
}

QWidget *EngineNeededSheet::noPlanBox()
{
    auto *box = new RaisedBlock(false);
    auto *column = Box::column(box, 6, {14, 14, 14, 14});
    column->addWidget(themedLabel(u"¿No tienes Claude Pro o Max?"_s, 0, QFont::DemiBold, Theme::text, box));
    column->addWidget(StartWidgets::paragraph(
        u"No pasa nada: Tavorn funciona igual sin mí. Escribes tus ideas, specs y versiones, y "
        "ves GitHub, Figma y tus servicios como siempre. Lo que haría yo (documentar el código, "
        "revisar y avisarte) puedes activarlo cuando quieras desde Ajustes › IA."_s,
        13, Theme::textMuted, box));
    return box;
}

QWidget *EngineNeededSheet::bottomBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedHeight(52);
    auto *row = Box::row(bar, Box::styleSpacing, {24, 0, 24, 0});
    row->addStretch(1);
    auto *skip = new StyledButton(QuietButtonStyle(false), u"Seguir sin PM"_s, bar);
    skip->setObjectName(u"engineSkip"_s);
    skip->setToolTip(u"Usa Tavorn sin IA; puedes activarla luego en Ajustes › IA"_s);
    connect(skip, &StyledButton::clicked, this, &EngineNeededSheet::skip);
    // Escape pressed here and the dialog's own rejection both lead to skip; m_decided lets just
    // one of them through.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &EngineNeededSheet::skip);
    row->addWidget(skip);
    return bar;
}

// Safe to repeat at any time, since it rebuilds the whole model and keeps nothing from the
// previous one but m_showsProgress, for the theme follower.
void EngineNeededSheet::refresh()
{
    const AIState &ai = m_state.ai();
    const EngineSheetModel model = EngineSheetModel::of(ai.claudeStatus(), ai.claudeConnecting(),
                                                        ai.claudeConnectError(), ai.claudeDownloadedMB());
    m_installCircle->setDone(model.installDone);
    m_signInCircle->setDone(model.signInDone);
    m_bar->setVisible(model.showsProgress);
    // Half way, at 159 of 318 MB, progress is 0.5 and the bar stands at 500.
    m_bar->setValue(int(model.progress * m_bar->maximum()));
    m_installText->setText(model.installText);
    m_showsProgress = model.showsProgress;
    m_installText->setColor(m_showsProgress ? Theme::textFaint : Theme::textMuted);
    m_installText->setTextFont(Theme::font(m_showsProgress ? 12 : 13));
    m_signInText->setText(model.signInText);
    m_connect->setVisible(model.showsButton);
    m_connect->setText(model.button);
    m_connect->setEnabled(model.buttonEnabled);
    // Hidden rather than left empty, so that without an error the label takes no room under the
    // button.
    m_error->setVisible(model.error.has_value());
    m_error->setText(model.error.value_or(QString()));
}

// Adds this sheet to the watching count and takes the first look at once, without waiting for the
// interval.
void EngineNeededSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event can come twice with no hide between them, as when a minimized window returns;
    // the sheet must count itself once.
    if (m_onScreen)
        return;
    m_onScreen = true;
    // The count is raised by one, not set to one, so that what others have added to it stays.
    m_state.ai().setClaudeWatching(m_state.ai().claudeWatching() + 1);
    check();
}

// Undoes showEvent. A look already under way is not cancelled: poll sees m_onScreen false when it
// resumes and does not start the timer.
void EngineNeededSheet::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!m_onScreen)
        return;
    m_onScreen = false;
    m_next->stop();
    m_state.ai().setClaudeWatching(m_state.ai().claudeWatching() - 1);
}

void EngineNeededSheet::check()
{
    // If the sheet hides and shows again during a look, m_checking stops a second one here, and
    // the running poll carries the loop on.
    if (m_checking || m_decided || !m_onScreen)
        return;
    // Set before the task starts, because a look that ended within the call would otherwise have
    // its reset overwritten and block later checks.
    m_checking = true;
    startDetached(this, poll(), logFailure(u"no se pudo mirar Claude Code"_s));
}

QCoro::Task<void> EngineNeededSheet::poll()
{
    // The sheet may be deleted while the status is awaited, so after the wait no member is touched
    // until this pointer has been tested.
    QPointer<EngineNeededSheet> self(this);
    co_await m_state.ai().refreshClaudeStatus();
    if (!self)
        co_return;
    // Cleared before the other exits, so that a sheet hidden during the look can check again when
    // it is next shown.
    m_checking = false;
    // The user may have skipped, or the sheet been hidden, during the wait; a status that turns
    // out ready must then not run onReady.
    if (m_decided || !m_onScreen)
        co_return;
    if (EngineReadiness::ready(m_state.ai().claudeStatus())) {
        becameReady();
        co_return;
    }
    // The interval counts from the end of the look: one that takes 1 second leaves 5 seconds
    // between two starts.
    m_next->start(checkInterval);
}

void EngineNeededSheet::becameReady()
{
    if (m_decided)
        return;
    // Set before closing, so that if the dialog reports a rejection on its way out, skip returns
    // without running onSkip.
    m_decided = true;
    // Closing the dialog deletes the sheet: what runs after it is a copy.
    const std::function<void()> onReady = m_onReady;
    dismissSheet(this);
    if (onReady)
        onReady();
}

// Works in the opposite order to becameReady: the callback runs first, with the sheet still open,
// and the sheet closes afterwards.
void EngineNeededSheet::skip()
{
    if (m_decided)
        return;
    m_decided = true;
    // The callback may close the window and delete the sheet with it, so a copy is what runs, and
    // the pointer tells whether there is still a sheet to dismiss.
    const std::function<void()> onSkip = m_onSkip;
    QPointer<EngineNeededSheet> self(this);
    if (onSkip)
        onSkip();
    if (self)
        dismissSheet(self);
}

} // namespace tavorn
