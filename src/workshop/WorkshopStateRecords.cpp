// Workshop records: found in memory or in the settings, where each is the
// JSON text of its record under "workshop.<SPEC>".
#include "workshop/WorkshopState.h"

#include "app/AppState.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QFileInfo>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QString workshopKey(const QUuid &specID)
{
    return u"workshop."_s + Uuid::upper(specID);
}

} // namespace

std::optional<Workshop> WorkshopState::workshop(const QUuid &specID)
{
    if (const auto found = m_workshops.constFind(specID); found != m_workshops.constEnd())
        return *found;
    const std::optional<QString> stored = m_state.defaults().string(workshopKey(specID));
    if (!stored)
        return std::nullopt;
    Workshop loaded;
    try {
        loaded = Workshop::fromJson(Json::parseObject(stored->toUtf8()));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
    // A worktree removed by hand leaves the value in place: opening the page
    // again replaces it.
    if (!QFileInfo::exists(loaded.folder))
        return std::nullopt;
    m_workshops.insert(specID, loaded);
    return loaded;
}

void WorkshopState::storeWorkshop(const Workshop &workshop)
{
    WorkshopsBySpec workshops = m_workshops;
    workshops.insert(workshop.specID, workshop);
    setWorkshops(workshops);
    const QByteArray json = QJsonDocument(workshop.toJson()).toJson(QJsonDocument::Compact);
    m_state.defaults().setValue(workshopKey(workshop.specID), QString::fromUtf8(json));
}

void WorkshopState::forgetWorkshop(const QUuid &specID)
{
    WorkshopsBySpec workshops = m_workshops;
    workshops.remove(specID);
    setWorkshops(workshops);
    m_state.defaults().remove(workshopKey(specID));
}

} // namespace tavorn
