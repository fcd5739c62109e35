// Workshop records: found in memory or in the settings, where each is the
// JSON text of its record under "workshop.<SPEC>".
#include "workshop/WorkshopState.h"

#include "app/AppState.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr qint64 textWriteInterval = 1000; // ms
const QString interruptedMark = u"_(Interrumpido: Tavorn se cerró antes de terminar.)_"_s;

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
    // A turn of this run always has its record in memory: this one was cut
    // off when Tavorn ended, and its program with it. Nothing starts again
    // until the person asks.
    if (loaded.turnRunning && workshopRunning() != specID) {
        loaded.turnRunning = false;
        if (!loaded.messages.isEmpty() && loaded.messages.last().fromTavorn) {
            QString &reply = loaded.messages.last().text;
            reply = reply.isEmpty() ? interruptedMark : reply + u"\n\n"_s + interruptedMark;
        }
        m_workshops.insert(specID, loaded);
        writeWorkshop(specID);
        return loaded;
    }
    m_workshops.insert(specID, loaded);
    return loaded;
}

void WorkshopState::storeWorkshop(const Workshop &workshop, bool growing)
{
    WorkshopsBySpec workshops = m_workshops;
    workshops.insert(workshop.specID, workshop);
    setWorkshops(workshops);
    const QDateTime now = m_state.clock().now();
    const auto written = m_writtenAt.constFind(workshop.specID);
    if (growing && written != m_writtenAt.constEnd() && written->msecsTo(now) < textWriteInterval) {
        m_unwritten.insert(workshop.specID);
        return;
    }
    writeWorkshop(workshop.specID);
}

void WorkshopState::writeWorkshop(const QUuid &specID)
{
    m_unwritten.remove(specID);
    const auto found = m_workshops.constFind(specID);
    if (found == m_workshops.constEnd())
        return;
    m_writtenAt.insert(specID, m_state.clock().now());
    m_state.defaults().setValue(workshopKey(specID), QString::fromUtf8(m_storedForm.encode(*found)));
}

void WorkshopState::writeUnwritten()
{
    for (const QUuid &specID : QSet<QUuid>(m_unwritten))
        writeWorkshop(specID);
}

void WorkshopState::forgetWorkshop(const QUuid &specID)
{
    if (const auto found = m_workshops.constFind(specID); found != m_workshops.constEnd())
        m_storedForm.forget(*found);
    m_unwritten.remove(specID);
    m_writtenAt.remove(specID);
    WorkshopsBySpec workshops = m_workshops;
    workshops.remove(specID);
    setWorkshops(workshops);
    m_state.defaults().remove(workshopKey(specID));
}

} // namespace tavorn
