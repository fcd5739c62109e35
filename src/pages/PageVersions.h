#pragma once

#include "model/PageVersion.h"

#include <QCoroTask>
#include <QList>
#include <QUuid>

namespace tavorn {

class AppState;

// The versions the backend keeps of a page's text, and putting one back.
// Owned by AppState and reached as `state.pageVersions()`.
class PageVersions final
{
public:
    explicit PageVersions(AppState &state);

    QCoro::Task<QList<PageVersion>> loadVersions(QUuid pageID);
    // Never throws.
    QCoro::Task<void> restore(PageVersion version, QUuid pageID);

private:
    AppState &m_state;
};

} // namespace tavorn
