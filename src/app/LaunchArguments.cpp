#include "app/LaunchArguments.h"

#include "backend/TestBuild.h"

#include <QCoreApplication>

namespace tavorn::LaunchArguments {

bool has(const QStringList &arguments, const QString &name, bool testBuild)
{
    return testBuild && arguments.contains(name);
}

bool has(const QString &name)
{
    return has(QCoreApplication::arguments(), name, TestBuild::isActive());
}

std::optional<int> welcomeStep(const QStringList &arguments, bool testBuild)
{
    if (!testBuild)
        return std::nullopt;
    const qsizetype at = arguments.indexOf(welcome);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    bool ok = false;
    const int step = arguments.at(at + 1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return step;
}

std::optional<int> welcomeStep()
{
    return welcomeStep(QCoreApplication::arguments(), TestBuild::isActive());
}

} // namespace tavorn::LaunchArguments
