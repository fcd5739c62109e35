/*
 * Follows an available update from the feed to the user. A local HTTP server gives out a fixed
 * feed, Updates checks it through its controller, and the find ends either in available(), which
 * UpdateButton displays, or in the controller's own window. initTestCase has to run first, because
 * options() copies the feed address it sets. The remaining tests cover what differs in a test
 * build: the updater's start, the preview of the button and the menu command.
 */
#include "TavornTest.h"

#include "app/UpdateButton.h"
#include "app/UpdateCommands.h"
#include "app/Updates.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QHttpServer>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// A feed whose newest release is 0.2.0.
const QByteArray feedXml = "<?xml version=\"1.0\"?><rss version=\"2.0\" "
                           "xmlns:sparkle=\"http:\\/\\/www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
                           "<item><title>Tavorn 0.2.0</title><link>https:\\/\\/tavorn.example/descargas</link>"
                           "<sparkle:version>0.2.0</sparkle:version></item></channel></rss>";

} // namespace

class UpdatesTest : public QObject
{
    Q_OBJECT
private:
    QHttpServer m_server;
    QUrl m_feed;
    QTemporaryDir m_dir;

    // The running version is fixed at 0.1.5, older than the feed's 0.2.0, so a check has an update
    // to find.
    Updates::Options options(bool testBuild, QStringList arguments = {}) const
    {
        return {m_feed, u"0.1.5"_s, testBuild, std::move(arguments)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QByteArray body = feedXml;
        // The constant holds a backslash before some slashes of its addresses. They are taken out
        // before serving, or the namespace address in the XML would not match.
        body.replace("\\/", "/");
        // The body is captured by value because the route is still answering after this function
        // has returned.
        m_server.route(u"/appcast.xml"_s, [body] { return QHttpServerResponse("application/rss+xml", body); });
        // Port 0 lets the system pick a free one, so parallel runs do not collide; a result of 0
        // means that listening failed.
        const quint16 port = m_server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        m_feed = QUrl(u"http://127.0.0.1:%1/appcast.xml"_s.arg(port));
    }

    void scheduledUpdateGoesToTheButtonUnlessTheSidebarIsHidden_data()
    {
        QTest::addColumn<QVariant>("sidebarMode");
        QTest::addColumn<bool>("offeredQuietly");
        // An invalid value means that no mode is stored. Keep this row first: the rows share one
        // defaults file, and a mode stored by an earlier row could still be in it.
        QTest::newRow("nothing stored") << QVariant() << true;
        QTest::newRow("full") << QVariant(u"full"_s) << true;
        QTest::newRow("icons") << QVariant(u"icons"_s) << true;
        QTest::newRow("hidden") << QVariant(u"hidden"_s) << false;
    }

    void scheduledUpdateGoesToTheButtonUnlessTheSidebarIsHidden()
    {
        QFETCH(QVariant, sidebarMode);
        QFETCH(bool, offeredQuietly);
        UserDefaults defaults(m_dir.filePath(u"defaults.json"_s));
        if (sidebarMode.isValid())
            defaults.setValue(u"sidebarMode"_s, sidebarMode);
        // A test build does not start the updater by itself, so the check below happens only when
        // the test asks for it.
        Updates updates(options(true), defaults);
        UpdateButton button(updates, false);
        QVERIFY(!button.model().visible);

        // The spy has to exist before the check starts, or it could miss the signal.
        QSignalSpy finished(&updates.controller(), &UpdaterController::checkFinished);
        updates.controller().runScheduledCheck();
        QVERIFY(finished.wait(5000));
        QCOMPARE(updates.available(), offeredQuietly ? std::optional<QString>(u"0.2.0"_s) : std::nullopt);
        // The window and the quiet offer exclude each other: with the sidebar hidden there is no
        // button to see, so the window opens at once.
        QCOMPARE(updates.controller().window() != nullptr, !offeredQuietly);
        QCOMPARE(button.model().visible, offeredQuietly);
        if (!offeredQuietly)
            return;
        QCOMPARE(button.text(), u"Actualizar a 0.2.0"_s);
        QCOMPARE(button.toolTip(), u"Hay una versión nueva de Tavorn (0.2.0): ver novedades e instalarla"_s);
        QCOMPARE(button.accessibleName(), u"Actualizar Tavorn a la versión 0.2.0"_s);

        // Pressing it asks the updater, which shows its window; the user has
        // attended to the update, so the button goes.
        button.click();
        // wait() needs a new signal, so this is the second check, the one the click started, and
        // not the scheduled one from above.
        QVERIFY(finished.wait(5000));
        QVERIFY(updates.controller().window());
        QCOMPARE(updates.available(), std::nullopt);
        QVERIFY(!button.model().visible);
    }

    // Compares three builds. The release starts the updater and ignores the preview argument, the
    // plain test build does neither, and the test build with the argument offers an update without
    // starting the updater.
    void testBuildNeverStartsTheUpdaterAndMayPreviewTheButton()
    {
        UserDefaults defaults(m_dir.filePath(u"build.json"_s));
        Updates release(options(false, {u"tavorn"_s, u"--aviso-actualizacion"_s}), defaults);
        QVERIFY(release.controller().isStarted());
        QCOMPARE(release.available(), std::nullopt);

        Updates plainTest(options(true), defaults);
        QVERIFY(!plainTest.controller().isStarted());
        QCOMPARE(plainTest.available(), std::nullopt);

        Updates preview(options(true, {u"tavorn"_s, u"--aviso-actualizacion"_s}), defaults);
        QVERIFY(!preview.controller().isStarted());
        // No check has run, so this version is not the feed's 0.2.0.
        QCOMPARE(preview.available(), std::optional<QString>(u"0.1.6"_s));
        UpdateButton compact(preview, true);
        QVERIFY(compact.model().visible);
        QCOMPARE(compact.sizeHint(), QSize(36, 28));
    }

    void menuCommandIsDisabledInATestBuild()
    {
        UserDefaults defaults(m_dir.filePath(u"menu.json"_s));
        Updates updates(options(true), defaults);
        QMenu menu;
        // The last argument decides whether the command is enabled, not the options inside
        // Updates: the same test-build object gives a disabled command here and an enabled one in
        // the next call.
        QCOMPARE(UpdateCommands::add(menu, updates, true)->isEnabled(), false);
        QAction *release = UpdateCommands::add(menu, updates, false);
        QCOMPARE(release->text(), u"Buscar actualizaciones…"_s);
        QVERIFY(release->isEnabled());
    }
};

TAVORN_TEST_MAIN(UpdatesTest)
#include "tst_updates.moc"
