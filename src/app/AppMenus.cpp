#include "app/AppMenus.h"

#include "app/AppState.h"
#include "app/UpdateCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tavorn {

namespace {

// Nobody awaits a menu's sync: it reports through the sync status.
QCoro::Task<void> syncFromMenu(AppState *state)
{
    QPointer<AppState> guard(state);
    try {
        co_await guard->sync();
    } catch (const std::exception &error) {
        qWarning("Tavorn: la sincronización pedida desde el menú ha fallado: %s", error.what());
    }
}

} // namespace

AppMenus::AppMenus(AppState &state, Updates &updates, bool testBuild, QMenuBar &bar)
    : QObject(&bar), m_state(state)
{
    QMenu *app = bar.addMenu(QStringLiteral("Tavorn"));
    m_checkForUpdates = UpdateCommands::add(*app, updates, testBuild);
    app->addSeparator();
    m_quit = app->addAction(QStringLiteral("Salir de Tavorn"));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setMenuRole(QAction::QuitRole);
    connect(m_quit, &QAction::triggered, this, &AppMenus::quitRequested);

    QMenu *file = bar.addMenu(QStringLiteral("Archivo"));
    m_newPage = file->addAction(QString());
    m_newPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newPage, &QAction::triggered, this, [this] { m_state.createPage(m_state.lastKind()); });

    m_newIdea = file->addAction(QStringLiteral("Apuntar una idea"));
    m_newIdea->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    connect(m_newIdea, &QAction::triggered, this,
            [this] { m_state.createPage(PageKind::spec, std::nullopt, PageStatus::research); });

    m_newPageOfKind = file->addMenu(QStringLiteral("Nueva página de tipo"));
    for (const PageKind kind : PageKind::allCases()) {
        QAction *action = m_newPageOfKind->addAction(kind.label());
        connect(action, &QAction::triggered, this, [this, kind] { m_state.createPage(kind); });
    }

    file->addSeparator();
    m_syncNow = file->addAction(QStringLiteral("Sincronizar ahora"));
    m_syncNow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(m_syncNow, &QAction::triggered, this, [this] { syncFromMenu(&m_state); });

    connect(&m_state, &AppState::phaseChanged, this, &AppMenus::refresh);
    connect(&m_state, &AppState::lastKindChanged, this, &AppMenus::refresh);
    refresh();
}

void AppMenus::refresh()
{
    m_newPage->setText(QStringLiteral("Nueva página: ") + m_state.lastKind().label());
    const bool ready = m_state.phase() == AppState::Phase::ready;
    m_newIdea->setEnabled(ready);
    m_newPageOfKind->setEnabled(ready);
    m_syncNow->setEnabled(ready);
}

} // namespace tavorn
