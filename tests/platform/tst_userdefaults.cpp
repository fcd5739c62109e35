#include "TavornTest.h"

#include "platform/UserDefaults.h"

#include <QSignalSpy>

using namespace tavorn;

class UserDefaultsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsTypesAcrossInstances()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.json"_qs);
        {
            UserDefaults defaults(path);
            defaults.setValue(u"pm.autoReview"_qs, true);
            defaults.setValue(u"visit.0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_qs, 1714557600.5);
            defaults.setValue(u"textSize"_qs, u"large"_qs);
            defaults.setValue(u"count"_qs, 3);
            defaults.setValue(u"notifiedEvents"_qs, QStringList{u"a"_qs, u"b"_qs});
        }
        UserDefaults reread(path);
        QCOMPARE(reread.boolean(u"pm.autoReview"_qs), std::optional<bool>(true));
        QCOMPARE(reread.number(u"visit.0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_qs), std::optional<double>(1714557600.5));
        QCOMPARE(reread.string(u"textSize"_qs), std::optional<QString>(u"large"_qs));
        QCOMPARE(reread.integer(u"count"_qs), std::optional<qint64>(3));
        QCOMPARE(reread.stringList(u"notifiedEvents"_qs), (QStringList{u"a"_qs, u"b"_qs}));
        // A value of another type is not coerced.
        QCOMPARE(reread.boolean(u"textSize"_qs), std::nullopt);
        QCOMPARE(reread.string(u"pm.autoReview"_qs), std::nullopt);
        QCOMPARE(reread.boolean(u"missing"_qs, true), true);
    }

    void signalsRealChangesOnly()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(u"settings.json"_qs));
        QSignalSpy spy(&defaults, &UserDefaults::changed);
        defaults.setValue(u"appearance"_qs, u"light"_qs);
        defaults.setValue(u"appearance"_qs, u"light"_qs);
        defaults.remove(u"appearance"_qs);
        defaults.remove(u"appearance"_qs);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), u"appearance"_qs);
    }

    void damagedFileReadsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.json"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{not json");
        file.close();
        UserDefaults defaults(path);
        QVERIFY(!defaults.contains(u"x"_qs));
    }

    void standardLivesInTheConfigFolder()
    {
        QVERIFY(UserDefaults::standard().filePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    }
};

TAVORN_TEST_MAIN(UserDefaultsTest)
#include "tst_userdefaults.moc"
