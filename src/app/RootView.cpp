/*
 * Keeps one screen at a time in the window and lays sheets over it. Changes of phase or sync
 * status reach follow(), which derives a RootContent and, if it differs from the last, has
 * makeScreen() build a new widget and retires the old one. Sheets work apart from that: each
 * SheetPresenter is given a question about the shared state, a way to close and a way to build its
 * content, and is told to ask again through refresh() whenever something its answer depends on may
 * have changed.
 */
#include "app/RootView.h"

#include "app/AppState.h"
#include "app/LoginView.h"
#include "app/SheetRequests.h"
#include "app/SignedInFooter.h"
#include "backend/TestBuild.h"
#include "platform/DetachedTask.h"
#include "start/ProductForm.h"
#include "start/WelcomeState.h"
#include "start/WelcomeView.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/CenteredCard.h"
#include "ui/style/PlainScrollArea.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindowAlerts.h"
#include "ui/window/SheetViews.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The window's backdrop behind a screen's own content.
class Backdrop final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::color(Theme::window)); }
};

} // namespace

RootView::RootView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    // The layout has to exist before the first follow(), which adds the screen to it.
    Box::column(this);
    connect(&m_state, &AppState::phaseChanged, this, &RootView::follow);
    connect(&m_state, &AppState::syncStatusChanged, this, &RootView::follow);
    // Called before the presenters are created: the list of first-product sheets is still empty,
    // and m_content is already filled when their questions read it.
    follow();

    AppState *shared = &m_state;
    // The first function answers whether to show: an empty string means yes, since only nullopt
    // means no. The lambdas capture the state by address, so the state must outlive this view.
    m_signOutConfirmation = new SheetPresenter(
        this, u"confirmSignOut"_s,
        [shared]() -> std::optional<QString> {
            if (shared->sheets().confirmSignOut())
                return QString();
            return std::nullopt;
        },
        [shared] { shared->sheets().setConfirmSignOut(false); },
        [shared](QWidget *window) -> QDialog * { return makeSignOutConfirmation(window, *shared); });
    connect(&m_state.sheets(), &SheetRequests::confirmSignOutChanged, m_signOutConfirmation, &SheetPresenter::refresh);

    m_welcome = new SheetPresenter(
        this, u"welcome"_s,
        [shared]() -> std::optional<QString> {
            if (RootContent::showsWelcome(*shared, TestBuild::isActive(), QCoreApplication::arguments()))
                return QString();
            return std::nullopt;
        },
        [shared] { shared->welcome().finishWelcome(); },
        [shared](QWidget *window) { return makeSheet(window, new WelcomeView(*shared, WelcomeView::launchStep())); });
    // showsWelcome() reads the phase as well as the two welcome flags, so all three signals lead
    // to a refresh. Without this one, a welcome pending during the first download would not appear
    // when it ends.
    connect(&m_state, &AppState::phaseChanged, m_welcome, &SheetPresenter::refresh);
    for (const auto changed : {&WelcomeState::showingWelcomeChanged, &WelcomeState::welcomePreviewClosedChanged})
        connect(&m_state.welcome(), changed, m_welcome, &SheetPresenter::refresh);

    // The AI settings open from the first-product card's engine line, and
    // lead on to the access of other AIs. The main window has its own.
    presentOverFirstProduct(u"aiSettings"_s, &SheetRequests::showingAISettings, &SheetRequests::setShowingAISettings,
                            &SheetRequests::showingAISettingsChanged, &SheetViews::aiSettings);
    presentOverFirstProduct(u"agentAccess"_s, &SheetRequests::showingAgentAccess, &SheetRequests::setShowingAgentAccess,
                            &SheetRequests::showingAgentAccessChanged, &SheetViews::agentAccess);
}

// Builds one sheet from pointers to members of SheetRequests: the flag's getter, its setter and
// its signal, plus the function that makes the content. The flag alone isn't enough to show it: on
// other screens the answer is no, which leaves the same request to the main window.
void RootView::presentOverFirstProduct(const QString &name, const bool &(SheetRequests::*shown)() const,
                                       void (SheetRequests::*setShown)(const bool &), void (SheetRequests::*changed)(),
                                       QWidget *(*content)(AppState &))
{
    AppState *shared = &m_state;
    auto *presenter = new SheetPresenter(
        this, name,
        [this, shared, shown]() -> std::optional<QString> {
            // Depends on m_content too, whose changes emit no signal, so follow() refreshes these
            // sheets itself.
            if (m_content.screen == RootContent::Screen::firstProduct && (shared->sheets().*shown)())
                return QString();
            return std::nullopt;
        },
        [shared, setShown] { (shared->sheets().*setShown)(false); },
        [shared, content](QWidget *window) { return makeSheet(window, content(*shared)); });
    connect(&m_state.sheets(), changed, presenter, &SheetPresenter::refresh);
    m_firstProductSheets.append(presenter);
}

// The constructor only connects the presenters. A flag that was already set by then emits nothing
// more, so each one is asked here, and again whenever the window is shown.
void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A confirmation asked for before the window appeared shows now.
    m_signOutConfirmation->refresh();
    m_welcome->refresh();
    for (SheetPresenter *sheet : std::as_const(m_firstProductSheets))
        sheet->refresh();
}

void RootView::follow()
{
    // Sync status changes that lead to the same content must not rebuild the screen, or text being
    // typed into the login or product form would be lost. m_shown covers the first call: while
    // loading, the content is progress with empty texts, equal to a default RootContent, and
    // without the flag the window would stay empty.
    const RootContent content = RootContent::of(m_state);
    if (m_shown && content == m_content)
        return;
    // Stored before makeScreen() and the sheet refresh below, which both read it.
    m_content = content;
    m_shown = true;
    QWidget *next = makeScreen();
    if (m_screen) {
        // Deleted later: a sign-in that ends here may still be running in it.
        m_screen->hide();
        // Hiding it frees its place in the layout at once, so the two screens never share the
        // window while the deletion waits for the event loop.
        m_screen->deleteLater();
    }
    m_screen = next;
    // The screens are created without a parent; adding them to the layout makes this view their
    // owner.
    layout()->addWidget(next);
    next->show();
    // Leaving the first-product screen turns these sheets' answer to no even if their flags are
    // still set, and entering it can turn it to yes.
    for (SheetPresenter *sheet : std::as_const(m_firstProductSheets))
        sheet->refresh();
}

// Reads m_content rather than taking an argument, so it is only right after follow() has stored
// the new content. The result has no parent yet and belongs to the caller.
QWidget *RootView::makeScreen()
{
    switch (m_content.screen) {
    case RootContent::Screen::progress:
        return progress();
    case RootContent::Screen::firstDownloadFailed:
        return firstDownloadFailed(m_content.title, m_content.message);
    case RootContent::Screen::login:
        return new LoginView(m_state);
    case RootContent::Screen::firstProduct:
        return firstProduct();
    case RootContent::Screen::main:
        return new MainView(m_state);
    }
    // Only for a value outside the enum, matching the fallback of RootContent::of().
    return progress();
}

QWidget *RootView::progress()
{
    auto *screen = new Backdrop;
    screen->setObjectName(u"firstDownload"_s);
    auto *layout = new QVBoxLayout(screen);
    auto *spinner = new Spinner(32);
    followTheme(spinner, [spinner] {
        QPalette palette = spinner->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::textMuted));
        spinner->setPalette(palette);
    });
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return screen;
}

// Both texts come from RootContent, so a move from offline to another failure, or a new failure
// message, differs in content and builds this screen again.
QWidget *RootView::firstDownloadFailed(const QString &title, const QString &message)
{
    auto *screen = new Backdrop;
    screen->setObjectName(u"firstDownloadFailed"_s);
    auto *layout = new QVBoxLayout(screen);
    layout->setSpacing(10);
    layout->addStretch();
    layout->addWidget(new SymbolView(u"icloud.slash"_s, 40, Theme::textMuted), 0, Qt::AlignHCenter);
    QLabel *heading = themedLabel(title, Theme::baseSize(Theme::TextStyle::title2), QFont::Bold, Theme::textStrong);
    heading->setObjectName(u"title"_s);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    QLabel *description = themedLabel(message, 13, QFont::Normal, Theme::textMuted);
    description->setObjectName(u"description"_s);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    description->setFixedWidth(420);
    // In a row of stretches, so its height is asked for its own width.
    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->addStretch();
    descriptionRow->addWidget(description);
    descriptionRow->addStretch();
    layout->addLayout(descriptionRow);
    layout->addSpacing(6);
    auto *retry = new StyledButton(QuietButtonStyle(), u"Reintentar"_s);
    retry->setObjectName(u"retry"_s);
    // The retry is tied to the state, not to this screen: the sync can change the status, and
    // follow() then replaces the screen along with this button while the task is still running.
    // Its result also comes back that way, through the state's signals, so the handler only logs a
    // failure.
    connect(retry, &QAbstractButton::clicked, this,
            [this] { startDetached(&m_state, m_state.sync(), logFailure(u"la descarga no se pudo reintentar"_s)); });
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addWidget(new SignedInFooter(m_state, true));
    layout->addStretch();
    return screen;
}

// Nothing here listens to the form: once a product exists and the phase leaves needsProduct,
// follow() swaps the whole screen.
QWidget *RootView::firstProduct()
{
    auto *content = new QWidget;
    auto *column = Box::column(content, 20);
    auto *texts = new QWidget;
    auto *textColumn = Box::column(texts, 6);
    QLabel *title = themedLabel(u"Crea tu primer producto"_s, Theme::baseSize(Theme::TextStyle::title2), QFont::Bold,
                                Theme::textStrong);
    title->setObjectName(u"title"_s);
    textColumn->addWidget(title);
    QLabel *lead = themedLabel(u"Un producto es una app o proyecto. Dentro escribirás sus docs, specs y decisiones."_s,
                               0, QFont::Normal, Theme::textMuted);
    lead->setWordWrap(true);
    textColumn->addWidget(lead);
    column->addWidget(texts);
    column->addWidget(new ProductForm(m_state));
    column->addWidget(new SignedInFooter(m_state, false));
    auto *card = new CenteredCard(true, content);
    card->setObjectName(u"firstProduct"_s);
    // A window lower than the card scrolls it rather than cut its cards.
    return plainScrollArea(card);
}

} // namespace tavorn
