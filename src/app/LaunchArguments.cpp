/*
 * Looks for the switches of a test build in a list of arguments; the overloads without a list
 * supply the process's own arguments and the build's kind.
 */
#include "app/LaunchArguments.h"

#include "backend/TestBuild.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <limits>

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
    // The switch as the last argument has no step after it, which gives the same empty result as
    // no switch.
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    // A whole number with an optional sign and nothing else; one too large
    // for an int keeps its side.
    const QString number = arguments.at(at + 1);
    // Checked before toInt(), which would also accept blanks around the number.
    static const QRegularExpression wholeNumber(u"^[+-]?[0-9]+$"_s);
    if (!wholeNumber.match(number).hasMatch())
        return std::nullopt;
    bool fits = false;
    const int step = number.toInt(&fits);
    // After the pattern has matched, only overflow can fail: 99999999999 gives the largest int and
    // -99999999999 the smallest.
    if (!fits)
        return number.startsWith(u'-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return step;
}

std::optional<int> welcomeStep()
{
    return welcomeStep(QCoreApplication::arguments(), TestBuild::isActive());
}

} // namespace tavorn::LaunchArguments
