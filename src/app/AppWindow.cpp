/*
 * Builds the main window around a fixed content widget whose layout holds a replaceable root view.
 * The menus are created once and survive a rebuild, while a change of the text size swaps the root
 * view for a new one. Show and close events are passed on as signals, with the first show alone
 * reported.
 */
#include "app/AppWindow.h"

#include "app/AppMenus.h"
#include "app/RootView.h"
#include "app/TestBuildBadge.h"
#include "platform/UserDefaults.h"
#include "platform/WindowActivation.h"
#include "ui/style/AppIcon.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/TextSize.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

AppWindow::AppWindow(AppState &state, Updates &updates, bool testBuild, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_testBuild(testBuild), m_content(new QWidget)
{
    setObjectName(u"main"_s);
    setWindowTitle(title(testBuild));
    setWindowIcon(AppIcon::icon());
    setMinimumSize(820, 520);
    resize(1100, 720);
    m_menus = new AppMenus(state, updates, testBuild, *menuBar());
    connect(m_menus, &AppMenus::quitRequested, this, &AppWindow::quitRequested);

    // The layout has to exist before rebuildContent(), which casts it to QVBoxLayout and adds the
    // root view to it.
    Box::column(m_content);
    setCentralWidget(m_content);
    rebuildContent();
    if (testBuild) {
        auto *strip = new QStatusBar;
        strip->setSizeGripEnabled(false);
        strip->addPermanentWidget(new TestBuildBadge);
        setStatusBar(strip);
    }
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString &key) {
        // The signal carries the key of the setting that changed; the others leave the content as
        // it is.
        if (key == TextSize::key())
            rebuildContent();
    });
}

QString AppWindow::title(bool testBuild)
{
    return testBuild ? u"Tavorn (pruebas)"_s : u"Tavorn"_s;
}

RootView *AppWindow::rootView() const
{
    return m_root;
}

void AppWindow::rebuildContent()
{
    // Deletion waits for the event loop, so code still running inside the old view can finish.
    // Hiding it first keeps both views from showing together until then.
    if (m_root) {
        m_root->hide();
        m_root->deleteLater();
    }
    m_root = new RootView(m_state);
    static_cast<QVBoxLayout *>(m_content->layout())->addWidget(m_root);
}

void AppWindow::bringToFrontWith(const QString &activationToken)
{
    WindowActivation::bringToFront(this, activationToken);
}

void AppWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_wasShown)
        return;
    // Set before the signal, so a slot that causes another show event does not make it fire twice.
    m_wasShown = true;
    Q_EMIT shown();
}

void AppWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Emitted while the close event is still being handled, before Qt hides the window.
    Q_EMIT closed();
}

} // namespace tavorn
