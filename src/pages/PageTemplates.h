#pragma once

#include "model/PageKind.h"
#include "model/PageTemplate.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>

namespace tavorn {

class AppState;

// Page templates: kept in the backend for the workspace and mirrored in the
// local store, whose changes AppState relays as storeTemplatesChanged().
// Saving and deleting need a connection. Owned by AppState and reached as
// `state.pageTemplates()`.
class PageTemplates final
{
public:
    explicit PageTemplates(AppState &state);

    QList<PageTemplate> templates() const;
    QList<PageTemplate> templates(PageKind kind, bool idea) const;
    // Flushes the editors first; takes the session scope.
    QCoro::Task<void> saveTemplate(QUuid pageID, QString name);
    // Never throws: a failure goes to errorMessage.
    QCoro::Task<void> deleteTemplate(QUuid templateID);

private:
    AppState &m_state;
};

} // namespace tavorn
