#include "TavornTest.h"

namespace tavorn::test {

QString outputDir()
{
    QString dir = qEnvironmentVariable("TAVORN_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("tavorn-test-output"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace tavorn::test
