/*
 * Token use times reach access_tokens by two routes: a first use is written straight away, while a
 * later one waits in a hash that a single transaction empties. The timer, an explicit
 * recordPending() and the destructor all drain that same hash.
 */
#include "TokenUseMarks.h"

#include "Database.h"
#include "ServerTime.h"

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

TokenUseMarks::TokenUseMarks(Database &db, int delayMs) : m_db(db)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    m_timer.callOnTimeout([this] {
        try {
            recordPending();
        } catch (const DatabaseError &) {
            // Kept for the next try: a later use or read stores them.
        }
    });
}

TokenUseMarks::~TokenUseMarks()
{
    try {
        recordPending();
    } catch (const DatabaseError &) { }
}

void TokenUseMarks::used(const QString &tokenID, qint64 micros, bool firstUse)
{
    if (firstUse) {
        // A mark still kept for this token would otherwise be written over this time at the next
        // flush.
        m_pending.remove(tokenID);
        Statement mark = m_db.prepare(u"UPDATE access_tokens SET last_used_at = ? WHERE id = ?"_s);
        mark.bindAll({ServerTime::format(micros), tokenID});
        mark.run();
        return;
    }
    m_pending.insert(tokenID, micros);
    // A running timer is not restarted, so steady traffic cannot push the write back: with the
    // default delay, uses at 0 ms and 4000 ms are both stored at about 5000 ms.
    if (!m_timer.isActive())
        m_timer.start();
}

void TokenUseMarks::recordPending()
{
    if (m_pending.isEmpty())
        return;
    m_timer.stop();
    Database::Transaction transaction(m_db);
    Statement mark = m_db.prepare(u"UPDATE access_tokens SET last_used_at = ? WHERE id = ?"_s);
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        mark.bindAll({ServerTime::format(it.value()), it.key()});
        mark.run();
        mark.reset();
    }
    transaction.commit();
    // Cleared only after the commit, because an error thrown before this point must leave the
    // marks in place.
    m_pending.clear();
}

} // namespace tavorn::devbackend
