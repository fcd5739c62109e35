/*
 * Makes folders that belong to the caller alone, and removes them again only within a given
 * parent.
 */
#include "start/FreeFolder.h"

#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tavorn {

QString makeFreeFolder(const QString &parent, const QString &name)
{
    if (!QDir().mkpath(parent))
        throw Error(u"No he podido crear la carpeta %1."_s.arg(parent));
    for (int n = 1;; ++n) {
        const QString folder = parent + u'/' + name + (n == 1 ? QString() : u'-' + QString::number(n));
        const QFileInfo info(folder);
        // exists() follows links and is false for a broken one, so links are tested apart.
        if (info.exists() || info.isSymLink())
            continue;
        // mkdir fails when the folder appeared since the look above.
        if (QDir().mkdir(folder))
            return folder;
        if (!QFileInfo::exists(folder))
            throw Error(u"No he podido crear la carpeta %1."_s.arg(folder));
    }
}

void removeFolderInside(const QString &folder, const QString &parent)
{
    const QString clean = QDir::cleanPath(folder);
    // The added slash keeps /a/bc from passing as inside /a/b, and leaves out the parent itself.
    if (clean.startsWith(QDir::cleanPath(parent) + u'/'))
        QDir(clean).removeRecursively();
}

} // namespace tavorn
