#include "TavornTest.h"

#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// The settings as their file holds them now.
QJsonObject onDisk(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A program that changes a setting as its last act and ends normally. The
// file is large and the pause short, so that change most likely comes while
// the one before is still being written, and is itself written while the
// program ends (whatever the timing, both must be on disk).
int changeAndEnd()
{
    qputenv("XDG_CONFIG_HOME", qgetenv("TAVORN_TEST_SETTINGS_HOME"));
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setValue(u"workshop.chat"_s, QString(8'000'000, u'a'));
    defaults.sync();
    defaults.setValue(u"textSize"_s, u"large"_s);
    QThread::msleep(20);
    defaults.setValue(u"appearance"_s, u"dark"_s);
    return 0;
}

} // namespace

class UserDefaultsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsTypesAcrossInstances()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.json"_s);
        {
            UserDefaults defaults(path);
            defaults.setValue(u"pm.autoReview"_s, true);
            defaults.setValue(u"visit.0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s, 1714557600.5);
            defaults.setValue(u"textSize"_s, u"large"_s);
            defaults.setValue(u"count"_s, 3);
            defaults.setValue(u"notifiedEvents"_s, QStringList{u"a"_s, u"b"_s});
        }
        UserDefaults reread(path);
        QCOMPARE(reread.boolean(u"pm.autoReview"_s), std::optional<bool>(true));
        QCOMPARE(reread.number(u"visit.0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s), std::optional<double>(1714557600.5));
        QCOMPARE(reread.string(u"textSize"_s), std::optional<QString>(u"large"_s));
        QCOMPARE(reread.integer(u"count"_s), std::optional<qint64>(3));
        QCOMPARE(reread.stringList(u"notifiedEvents"_s), (QStringList{u"a"_s, u"b"_s}));
        // A value of another type is not coerced.
        QCOMPARE(reread.boolean(u"textSize"_s), std::nullopt);
        QCOMPARE(reread.string(u"pm.autoReview"_s), std::nullopt);
        QCOMPARE(reread.boolean(u"missing"_s, true), true);
    }

    void signalsRealChangesOnly()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(u"settings.json"_s));
        QSignalSpy spy(&defaults, &UserDefaults::changed);
        defaults.setValue(u"appearance"_s, u"light"_s);
        defaults.setValue(u"appearance"_s, u"light"_s);
        defaults.remove(u"appearance"_s);
        defaults.remove(u"appearance"_s);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), u"appearance"_s);
    }

    void damagedFileReadsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{not json");
        file.close();
        UserDefaults defaults(path);
        QVERIFY(!defaults.contains(u"x"_s));
    }

    // The settings hold workshop chats and reports: only their owner may read
    // them, a new file and one an older build left readable to all alike.
    void theFileIsPrivate()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(u"fresh.json"_s);
        const QString older = dir.filePath(u"older.json"_s);
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"a\": 1}");
        file.close();
        QVERIFY(
            QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        for (const QString &path : {fresh, older}) {
            UserDefaults defaults(path);
            defaults.setValue(u"workshop.chat"_s, u"privado"_s);
            defaults.sync();
            QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly);
        }
    }

    // The file is written by a thread of its own: what is on disk is only
    // ever a later state than what was there, and sync() waits for the last.
    void theFileFollowsTheChangesInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.json"_s);
        UserDefaults defaults(path);
        defaults.setValue(u"step"_s, 0);
        defaults.sync();
        constexpr int steps = 400;
        std::atomic<bool> done = false;
        std::atomic<int> wentBack = 0;
        std::thread watcher([&] {
            int last = 0;
            while (!done) {
                const int seen = onDisk(path).value(u"step"_s).toInt(-1);
                if (seen >= 0 && seen < last)
                    ++wentBack;
                last = std::max(last, seen);
            }
        });
        for (int step = 1; step <= steps; ++step) {
            defaults.setValue(u"step"_s, step);
            if (step % 2)
                defaults.setValue(u"odd"_s, true);
            else
                defaults.remove(u"odd"_s);
        }
        defaults.sync();
        done = true;
        watcher.join();
        QCOMPARE(wentBack.load(), 0);
        const QJsonObject written = onDisk(path);
        QCOMPARE(written.value(u"step"_s).toInt(), steps);
        QVERIFY(!written.contains(u"odd"_s));
    }

    // Threads changing settings together lose none of each other's changes,
    // in memory or on disk.
    void concurrentWritersLoseNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.json"_s);
        constexpr int writers = 4;
        constexpr int steps = 300;
        {
            UserDefaults defaults(path);
            std::vector<std::thread> threads;
            for (int writer = 0; writer < writers; ++writer) {
                threads.emplace_back([&defaults, writer] {
                    const QString own = u"writer.%1"_s.arg(writer);
                    for (int step = 1; step <= steps; ++step) {
                        defaults.setValue(own, step);
                        defaults.setValue(u"shared"_s, own);
                        if (defaults.integer(own) != step)
                            defaults.setValue(u"lost"_s, own);
                    }
                });
            }
            for (std::thread &thread : threads)
                thread.join();
            QVERIFY(!defaults.contains(u"lost"_s));
            QCOMPARE(defaults.keys().size(), writers + 1);
        }
        UserDefaults reread(path);
        for (int writer = 0; writer < writers; ++writer)
            QCOMPARE(reread.integer(u"writer.%1"_s.arg(writer)), std::optional<qint64>(steps));
        QVERIFY(reread.string(u"shared"_s)->startsWith(u"writer."_s));
    }

    // The application's own settings, changed just before a normal end, are
    // on disk once the program is gone.
    void theLastChangeSurvivesTheEnd()
    {
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TAVORN_TEST_CHILD"_s, u"1"_s);
        environment.insert(u"TAVORN_TEST_SETTINGS_HOME"_s, home.path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QJsonObject written = onDisk(home.filePath(u"Tavorn/settings.json"_s));
        QCOMPARE(written.value(u"workshop.chat"_s).toString().size(), 8'000'000);
        QCOMPARE(written.value(u"textSize"_s).toString(), u"large"_s);
        QCOMPARE(written.value(u"appearance"_s).toString(), u"dark"_s);
    }

    void standardLivesInTheConfigFolder()
    {
        QVERIFY(UserDefaults::standard().filePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    }
};

TAVORN_TEST_MAIN_WITH_CHILD(UserDefaultsTest, changeAndEnd)
#include "tst_userdefaults.moc"
