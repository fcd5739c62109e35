/*
 * Checks how Appcast reads a feed and orders versions, which feed addresses UpdaterController
 * accepts, and how its checks end. A server on the loopback address answers with whatever m_feed
 * holds, so a test that runs a check sets m_feed first. The controller fetches that feed, consults
 * a RecordingDelegate about a newer version and emits checkFinished; the test then looks at the
 * delegate's reminder and at window().
 */
#include "TavornTest.h"

#include "platform/Appcast.h"
#include "platform/UpdaterController.h"

#include <QHttpServer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;
using namespace tavorn;

namespace {

// The template's place marker is filled with `newest` by arg(), so other text in it must not hold
// a percent sign followed by a digit. A template that can't be opened gives empty bytes.
QByteArray feed(const QString &newest)
{
    QFile file(QFINDTESTDATA("data/appcast.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).arg(newest).toUtf8();
}

// Stands in for a sidebar with an update reminder: `available` is the version the reminder would
// show, or empty when there is none.
struct RecordingDelegate : UpdaterUserDriverDelegate
{
    bool sidebarHidden = false;
    std::optional<QString> available;
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    // True leaves the showing to the updater's own window, which is right when a hidden sidebar
    // could not show a reminder.
    bool shouldHandleShowingScheduledUpdate(const AppcastItem &) const override { return sidebarHidden; }
    void willHandleShowingUpdate(bool handleShowing, const AppcastItem &update) override
    {
        available = handleShowing ? std::nullopt : std::optional<QString>(update.displayVersion);
    }
    void didReceiveUserAttention(const AppcastItem &) override { available.reset(); }
    void willFinishUpdateSession() override { available.reset(); }
};

} // namespace

class UpdaterTest : public QObject
{
    Q_OBJECT
private:
    QHttpServer m_server;
    QByteArray m_feed;
    QUrl m_feedUrl;

private Q_SLOTS:
    void initTestCase()
    {
        // The handler reads m_feed at each request, so a test can change the feed without a new
        // route.
        m_server.route(u"/appcast.xml"_s, [this] { return QHttpServerResponse("application/rss+xml", m_feed); });
        // Port 0 lets the system pick a free port, and a returned 0 means that listening failed.
        const quint16 port = m_server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        m_feedUrl = QUrl(u"http://127.0.0.1:%1/appcast.xml"_s.arg(port));
    }

    void newestItem()
    {
        const auto item = Appcast::newest(feed(u"0.1.10"_s));
        QVERIFY(item);
        QCOMPARE(item->version, u"0.1.10"_s);
        QCOMPARE(item->displayVersion, u"0.1.10"_s);
        QCOMPARE(item->downloadPage, QUrl(u"https://tavorn.example/tavorn-0.1.10.tar.gz"_s));
        // Broken XML and a channel without items both give nothing.
        QVERIFY(!Appcast::newest("<rss><channel><item>"));
        QVERIFY(!Appcast::newest("<rss><channel></channel></rss>"));
        // A program is downloaded only from an https page.
        QByteArray plain = feed(u"0.1.10"_s);
        plain.replace("https://tavorn.example", "http://tavorn.example");
        QVERIFY(plain.contains("http://tavorn.example"));
        QVERIFY(!Appcast::newest(plain));
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // Compared as text, "0.1.10" would come before "0.1.9"; as numbers, 10 is above 9.
        QTest::newRow("numeric parts") << "0.1.10"
                                       << "0.1.9" << 1;
        // A missing part counts as zero.
        QTest::newRow("equal") << "1.0"
                               << "1.0.0" << 0;
        QTest::newRow("older") << "0.9"
                               << "1.0" << -1;
    }
    void versionOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = Appcast::compareVersions(a, b);
        // Only the sign matters, so a result of 5 becomes 1 - 0 = 1 and one of -5 becomes 0 - 1 =
        // -1.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    void feedMustBeSafe_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://tavorn.example/appcast.xml" << true;
        // Plain http is accepted for the machine itself, which is the kind of address m_feedUrl
        // has.
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/appcast.xml" << true;
        QTest::newRow("http localhost") << "http://localhost/appcast.xml" << true;
        QTest::newRow("http remote") << "http://tavorn.example/appcast.xml" << false;
        QTest::newRow("file") << "file:///tmp/appcast.xml" << false;
        QTest::newRow("empty") << "" << false;
    }
    void feedMustBeSafe()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(UpdaterController::isAllowedFeed(QUrl(url)), allowed);
    }

    void scheduledUpdateBecomesAGentleReminder()
    {
        m_feed = feed(u"0.1.6"_s);
        // Declared before the controller that calls it, so it is destroyed after the controller.
        RecordingDelegate delegate;
        UpdaterController controller(m_feedUrl, u"0.1.5"_s, &delegate);
        QSignalSpy finished(&controller, &UpdaterController::checkFinished);
        controller.runScheduledCheck();
        QVERIFY(finished.wait(5000));
        QCOMPARE(delegate.available, std::optional<QString>(u"0.1.6"_s));
        QVERIFY(!controller.window());

        // Pressing the button: a user check shows the window and the
        // reminder goes away.
        controller.checkForUpdates();
        // This wait sees only a new signal, so the end of the scheduled check above can't satisfy
        // it.
        QVERIFY(finished.wait(5000));
        QVERIFY(controller.window());
        QCOMPARE(delegate.available, std::nullopt);
    }

    void hiddenSidebarLetsTheUpdaterShowIt()
    {
        m_feed = feed(u"0.1.6"_s);
        RecordingDelegate delegate;
        // Set before the check, because the controller asks the delegate while the check runs.
        delegate.sidebarHidden = true;
        UpdaterController controller(m_feedUrl, u"0.1.5"_s, &delegate);
        QSignalSpy finished(&controller, &UpdaterController::checkFinished);
        controller.runScheduledCheck();
        QVERIFY(finished.wait(5000));
        QCOMPARE(delegate.available, std::nullopt);
        QVERIFY(controller.window());
    }

    void upToDateOffersNothing()
    {
        // The feed offers the very version that is running, so there is neither a reminder nor a
        // window.
        m_feed = feed(u"0.1.5"_s);
        RecordingDelegate delegate;
        UpdaterController controller(m_feedUrl, u"0.1.5"_s, &delegate);
        QSignalSpy finished(&controller, &UpdaterController::checkFinished);
        controller.runScheduledCheck();
        QVERIFY(finished.wait(5000));
        QCOMPARE(delegate.available, std::nullopt);
        QVERIFY(!controller.window());
    }

    void startedUpdaterChecksOnItsOwn()
    {
        m_feed = feed(u"0.2.0"_s);
        RecordingDelegate delegate;
        UpdaterController controller(m_feedUrl, u"0.1.5"_s, &delegate);
        // No check is asked for in this test: checkFinished has to come from the updater's own
        // schedule, shortened here to fall within the 5 s wait.
        controller.setScheduleForTesting(10ms, 1h);
        QSignalSpy finished(&controller, &UpdaterController::checkFinished);
        controller.startUpdater();
        QVERIFY(finished.wait(5000));
        QCOMPARE(delegate.available, std::optional<QString>(u"0.2.0"_s));
    }
};

TAVORN_TEST_MAIN(UpdaterTest)
#include "tst_updater.moc"
