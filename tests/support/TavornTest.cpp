#include "TavornTest.h"

using namespace Qt::StringLiterals;

namespace tavorn::test {

QString outputDir()
{
    QString dir = qEnvironmentVariable("TAVORN_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(u"tavorn-test-output"_s);
    QDir().mkpath(dir);
    return dir;
}

} // namespace tavorn::test
