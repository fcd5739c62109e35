#include "pm/PMState.h"

#include "app/AppState.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The product's id in upper case, as the other "pm." keys of a product.
QString repoFolderKey(const QUuid &productID)
{
    return u"pm.repo."_s + Uuid::upper(productID);
}

} // namespace

PMState::PMState(AppState &state) : QObject(&state), m_state(state)
{ }

void PMState::autoReviewIfNeeded(const QUuid &pageID, PageStatus status)
{
    Q_EMIT autoReviewAsked(pageID, status);
}

std::optional<QString> PMState::repoFolder(const QUuid &productID) const
{
    const std::optional<QString> folder = m_state.defaults().string(repoFolderKey(productID));
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return folder;
}

void PMState::setRepoFolder(const QString &folder, const QUuid &productID)
{
    m_state.defaults().setValue(repoFolderKey(productID), folder);
    Q_EMIT repoFolderChanged(productID);
}

} // namespace tavorn
