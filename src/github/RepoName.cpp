/*
 * Checks a full repository name by pattern and builds the Spanish message for a refused one.
 */
#include "github/RepoName.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace RepoName {

bool isValid(const QString &fullName)
{
    // \z accepts nothing after the name, whereas $ would let a final line break through.
    static const QRegularExpression pattern(u"\\A[A-Za-z0-9][A-Za-z0-9-]{0,38}/[A-Za-z0-9._-]{1,100}\\z"_s);
    if (!pattern.match(fullName).hasMatch())
        return false;
    // The pattern allows dots, so these two pass it and are refused here.
    const QString name = fullName.section(u'/', 1);
    return name != u"."_s && name != u".."_s;
}

} // namespace RepoName

RepoNameError::RepoNameError(const QString &fullName)
    : Error(u"«%1» no es el nombre de un repositorio de GitHub: tiene que ser propietario/nombre, sin espacios "
            "ni otros signos."_s.arg(fullName))
{ }

} // namespace tavorn
