// The section reader every feature uses on its own pages.
#include "app/AppState.h"

#include "model/PageSections.h"

namespace tavorn {

QString AppState::section(const QString &heading, const QUuid &pageID) const
{
    const auto page = localPage(pageID);
    return page ? PageSections::section(page->content, heading) : QString();
}

QStringList AppState::bullets(const QString &heading, const QUuid &pageID) const
{
    const auto page = localPage(pageID);
    return page ? PageSections::bullets(page->content, heading) : QStringList();
}

} // namespace tavorn
