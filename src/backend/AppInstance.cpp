/*
 * Picks the instance name from the build kind and filters the launch arguments for links.
 */
#include "backend/AppInstance.h"

#include "backend/TestBuild.h"

using namespace Qt::StringLiterals;

namespace tavorn::AppInstance {

QString name(bool testBuild)
{
    return testBuild ? u"tavorn-pruebas"_s : u"tavorn"_s;
}

QString name()
{
    return name(TestBuild::isActive());
}

QStringList linksIn(const QStringList &arguments)
{
    QStringList links;
    // Index 0 is the program itself by convention, so the search starts at 1; an empty list gives
    // no links.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(u"tavorn:"_s))
            links.append(arguments.at(i));
    }
    return links;
}

} // namespace tavorn::AppInstance
