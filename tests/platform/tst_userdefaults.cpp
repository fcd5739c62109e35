#include "TavornTest.h"

#include "platform/UserDefaults.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;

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

    void standardLivesInTheConfigFolder()
    {
        QVERIFY(UserDefaults::standard().filePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    }
};

TAVORN_TEST_MAIN(UserDefaultsTest)
#include "tst_userdefaults.moc"
