#pragma once

#include "model/LocalPage.h"
#include "model/PageVersion.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// The details panel's own state: the versions the backend keeps of the page
// (loaded when a page is first shown and again for another page, never for
// changes of the same one), the version waiting for the restore
// confirmation and whether the relation picker is open.
class DetailsPanelModel final : public QObject
{
    Q_OBJECT

public:
    explicit DetailsPanelModel(AppState &state, QObject *parent = nullptr);

    const QList<PageVersion> &versions() const { return m_versions; }
    const std::optional<QString> &versionsError() const { return m_versionsError; }
    // True before the first load has even started.
    bool loadingVersions() const { return m_loadingVersions; }
    const std::optional<PageVersion> &toRestore() const { return m_toRestore; }
    bool choosingRelation() const { return m_choosingRelation; }
    QUuid pageID() const { return m_pageID; }

    // The page the editor shows now: a page with another id than the last
    // one starts a load of its versions.
    void showPage(const LocalPage &page);
    // Loads the page's versions; a page never uploaded gets its message
    // without a request, a failure keeps the list loaded before. Never
    // throws; an answer for a page no longer shown is dropped.
    QCoro::Task<void> loadVersions(LocalPage page);

    void askToRestore(const PageVersion &version);
    void cancelRestore();
    // Restores the version waiting for confirmation, if any.
    QCoro::Task<void> restore();

    void setChoosingRelation(bool choosing);
    // The page chosen in the picker: the picker closes, the pages relate.
    void relate(const QUuid &otherID);

Q_SIGNALS:
    void changed();

private:
    AppState &m_state;
    QUuid m_pageID;
    quint64 m_generation = 0;
    QList<PageVersion> m_versions;
    std::optional<QString> m_versionsError;
    bool m_loadingVersions = true;
    std::optional<PageVersion> m_toRestore;
    bool m_choosingRelation = false;
};

} // namespace tavorn
