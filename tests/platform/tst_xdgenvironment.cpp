#include "TavornTest.h"

#include "platform/XdgEnvironment.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

class XdgEnvironmentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A relative base directory is ignored: paths fall back to HOME's
    // defaults and cache writes land there instead of failing.
    void relativeBaseDirectoriesAreIgnored()
    {
        qputenv("XDG_DATA_HOME", "relativa/datos");
        qputenv("XDG_CACHE_HOME", "");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        tavorn::XdgEnvironment::ignoreRelativeBaseDirectories();
        QVERIFY(!qEnvironmentVariableIsSet("XDG_DATA_HOME"));
        QVERIFY(!qEnvironmentVariableIsSet("XDG_CACHE_HOME"));
        QCOMPARE(qgetenv("XDG_CONFIG_HOME"), config); // absolute: kept
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                 QDir::homePath() + u"/.local/share"_s);
    }
};

TAVORN_TEST_MAIN(XdgEnvironmentTest)
#include "tst_xdgenvironment.moc"
