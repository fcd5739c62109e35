#include "SignedInBackend.h"
#include "TavornTest.h"

#include "app/AppDelegate.h"
#include "app/AppState.h"
#include "app/AppWindow.h"
#include "app/TavornApp.h"
#include "backend/AppInstance.h"
#include "backend/LocalStore.h"
#include "platform/NetworkMonitor.h"
#include "platform/NotificationCenter.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// What an open editor does when asked to flush: write its typed text.
QCoro::Task<void> writeTypedText(AppState *state, QUuid pageID)
{
    state->saveLocal(pageID, u"Notas"_s, u"texto tecleado"_s);
    co_return;
}

} // namespace

class TavornAppTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_settings;

    // The application of a signed-in user with one product and one page on
    // the backend, shown and past its first sync.
    struct Running
    {
        test::SignedInBackend server;
        Product product = server.addProduct(u"Alfa"_s);
        ServerPage page = server.writePage(test::SignedInBackend::newPage(product.id, u"Visión"_s));
        UserDefaults defaults;
        SingleInstance instance{AppInstance::name(true)};
        std::unique_ptr<TavornApp> app;

        explicit Running(const QString &settingsPath) : defaults(settingsPath)
        {
            auto state = std::make_unique<AppState>(server.makeClient(), Clock::system(), defaults, server.keychain);
            state->setNetworkMonitorFactory([] { return std::make_unique<ManualNetworkMonitor>(); });
            if (instance.start({}) != SingleInstance::Role::Primary)
                throw std::runtime_error("another instance is running");
            app = std::make_unique<TavornApp>(instance, QStringList{u"tavorn"_s}, std::move(state),
                                              std::make_unique<RecordingNotificationCenter>());
            app->show();
        }
        ~Running()
        {
            app.reset();
            LocalStore::erase(server.userID);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        // A test build (the name of its instance and its title), with a
        // runtime folder of its own so no other test meets its socket.
        qputenv("TAVORN_SUPABASE_URL", "http://127.0.0.1:9");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        QVERIFY(QFileInfo::exists(qEnvironmentVariable("TAVORN_APP_BINARY")));
    }

    void secondStartHandsItsLinkToTheRunningOne()
    {
        Running running(m_settings.filePath(u"second.json"_s));
        AppState &state = running.app->state();
        QCOMPARE(running.app->window().windowTitle(), u"Tavorn (pruebas)"_s);
        QTRY_COMPARE_WITH_TIMEOUT(state.phase(), AppState::Phase::ready, 10000);
        QSignalSpy opened(running.app.get(), &TavornApp::urlOpened);

        const QString link = u"tavorn://page/"_s + Uuid::lower(running.page.id);
        QProcess second;
        second.start(qEnvironmentVariable("TAVORN_APP_BINARY"), {link});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 5000);
        QCOMPARE(opened.first().first().toString(), link);
        QTRY_COMPARE_WITH_TIMEOUT(state.selectedPageID(), std::optional<QUuid>(running.page.id), 5000);
    }

    // A start that finds Tavorn running hands its link over before it loads
    // anything of the application. A listener in the running one's place
    // holds the hand-over while it reads the starting process's memory map.
    void aHandOverStartLoadsNothingOfTheApplication()
    {
        QLocalServer running;
        QVERIFY(running.listen(SingleInstance::socketPath(AppInstance::name(true))));
        QString maps;
        QByteArray message;
        QLocalSocket *peer = nullptr;
        connect(&running, &QLocalServer::newConnection, this, [&] {
            peer = running.nextPendingConnection();
            ucred credentials{};
            socklen_t length = sizeof credentials;
            getsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length);
            QFile file(u"/proc/%1/maps"_s.arg(credentials.pid));
            if (file.open(QIODevice::ReadOnly))
                maps = QString::fromUtf8(file.readAll());
            connect(peer, &QLocalSocket::readyRead, this, [&] { message += peer->readAll(); });
        });

        const QString link = u"tavorn://page/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s;
        QProcess second;
        second.start(qEnvironmentVariable("TAVORN_APP_BINARY"), {link});
        QTRY_VERIFY_WITH_TIMEOUT(!maps.isEmpty(), 10000);
        QVERIFY2(maps.contains(u"libQt6Core.so"_s), qPrintable(maps));
        for (const QString &unwanted : {u"WebEngine"_s, u"libtavorn_app"_s, u"libtavorn_main"_s, u"/fonts/"_s})
            QVERIFY2(!maps.contains(unwanted), qPrintable(unwanted));

        // The listener closes once it has read everything; then the start
        // ends.
        QTRY_COMPARE_WITH_TIMEOUT(message, link.toUtf8() + '\n', 5000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 5000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

    // A link opened from the browser: plain xdg-open (its generic mode, no
    // desktop environment) reads the desktop file that scripts/run installs
    // and starts Tavorn, which hands the link to the running one.
    void xdgOpenReachesTheRunningTavorn()
    {
        const QString xdgOpen = QStandardPaths::findExecutable(u"xdg-open"_s);
        if (xdgOpen.isEmpty())
            QSKIP("xdg-utils is not installed");
        Running running(m_settings.filePath(u"xdg.json"_s));
        AppState &state = running.app->state();
        QTRY_COMPARE_WITH_TIMEOUT(state.phase(), AppState::Phase::ready, 10000);

        QTemporaryDir desktop;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "KDE_FULL_SESSION", "BROWSER", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(u"XDG_DATA_HOME"_s, desktop.filePath(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, desktop.filePath(u"config"_s));
        environment.insert(u"XDG_DATA_DIRS"_s, desktop.filePath(u"none"_s));
        environment.insert(u"DISPLAY"_s, u":0"_s); // xdg-open looks for a display; Tavorn runs offscreen
        environment.insert(u"TAVORN_SUPABASE_URL"_s, running.server.backend.baseUrl().toString());
        environment.insert(u"TAVORN_SUPABASE_ANON_KEY"_s, running.server.backend.anonKey());

        QProcess install;
        install.setProcessEnvironment(environment);
        install.start(qEnvironmentVariable("TAVORN_SOURCE_DIR") + u"/scripts/install-desktop-file"_s,
                      {qEnvironmentVariable("TAVORN_APP_BINARY")});
        QVERIFY(install.waitForFinished(20000));
        QCOMPARE(install.exitCode(), 0);
        QFile entry(desktop.filePath(u"data/applications/tavorn.desktop"_s));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY2(!text.contains(u'"'), qPrintable(text));

        QSignalSpy opened(running.app.get(), &TavornApp::urlOpened);
        const QString link = u"tavorn://page/"_s + Uuid::lower(running.page.id);
        QProcess open;
        open.setProcessEnvironment(environment);
        open.setProcessChannelMode(QProcess::MergedChannels);
        open.start(xdgOpen, {link});
        QVERIFY(open.waitForFinished(20000));
        QVERIFY2(open.exitCode() == 0, open.readAll().constData());
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 5000);
        QCOMPARE(opened.first().first().toString(), link);
        QTRY_COMPARE_WITH_TIMEOUT(state.selectedPageID(), std::optional<QUuid>(running.page.id), 5000);
    }

    void closingTheWindowSendsTheTypedTextBeforeQuitting()
    {
        Running running(m_settings.filePath(u"quit.json"_s));
        AppState &state = running.app->state();
        QTRY_COMPARE_WITH_TIMEOUT(state.phase(), AppState::Phase::ready, 10000);
        const QUuid pageID = running.page.id;
        state.registerFlusher(pageID, [&state, pageID] { return writeTypedText(&state, pageID); });

        QSignalSpy terminated(running.app.get(), &TavornApp::terminated);
        running.app->window().close();
        QVERIFY(terminated.wait(10000));
        QCOMPARE(terminated.count(), 1);
        QCOMPARE(state.store()->pages().value(pageID).content, u"texto tecleado"_s);
        QVERIFY(!state.store()->pages().value(pageID).dirty);
        bool onServer = false;
        for (const QJsonValue row : running.server.backend.allRows(u"pages"_s)) {
            if (row[u"id"_s].toString() == Uuid::lower(pageID))
                onServer = row[u"content"_s].toString() == u"texto tecleado"_s;
        }
        QVERIFY(onServer);
    }

    // Starts the program with a runtime folder of its own; true once it runs
    // as the only Tavorn (its socket is there).
    [[nodiscard]] static bool startAlone(QProcess &program, const QTemporaryDir &runtime)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        program.setProcessEnvironment(environment);
        program.start(qEnvironmentVariable("TAVORN_APP_BINARY"), {});
        return program.waitForStarted(5000)
            && QTest::qWaitFor([&] { return QFileInfo::exists(runtime.filePath(u"tavorn-pruebas.socket"_s)); }, 10000);
    }

    void theProgramEndsCleanlyWhenTheSessionEnds()
    {
        QTemporaryDir runtime;
        QProcess program;
        QVERIFY(startAlone(program, runtime));
        program.terminate(); // SIGTERM, as a desktop session ending sends
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // The application starts without the web engine, which would make an
    // OpenGL context (and, on Mesa's software rasteriser, map 43 MiB of
    // LLVM) as the application starts: its module comes with the first web
    // view.
    void aStartLoadsNoWebEngine()
    {
        QTemporaryDir runtime;
        QProcess program;
        QVERIFY(startAlone(program, runtime));
        QFile maps(u"/proc/%1/maps"_s.arg(program.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libtavorn_app"));
        QVERIFY(!mapped.contains("WebEngine"));
        QVERIFY(!mapped.contains("libtavorn_webviews"));
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
    }

    void quitBeforeTheWindowWasShownIsImmediate()
    {
        AppDelegate delegate;
        QSignalSpy ready(&delegate, &AppDelegate::readyToTerminate);
        delegate.requestTermination();
        QCOMPARE(ready.count(), 1);
        delegate.requestTermination(); // already on its way
        QCOMPARE(ready.count(), 1);
    }
};

TAVORN_TEST_MAIN(TavornAppTest)
#include "tst_tavornapp.moc"
