#pragma once

// Expected texts kept as files in a golden/ folder beside a test's source.

#include <QFile>
#include <QString>
#include <QTest>

namespace tavorn::test {

// The text of the golden file QFINDTESTDATA found at `path`; a missing one
// ends the test process, naming it.
inline QString goldenText(const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

} // namespace tavorn::test

// The text of golden/<name> beside the source of the test that reads it: a
// macro, as QFINDTESTDATA looks from the file it is written in.
#define TAVORN_GOLDEN(name) ::tavorn::test::goldenText(QFINDTESTDATA(QStringLiteral("golden/") + (name)), (name))
