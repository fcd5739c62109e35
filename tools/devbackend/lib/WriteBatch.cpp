#include "WriteBatch.h"

#include "ApiFailure.h"
#include "Database.h"

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

HttpResponse notStored()
{
    return postgrestError(500, u"XX000"_s, u"internal error"_s);
}

} // namespace

bool WriteBatch::add(Entry entry)
{
    m_waiting.push_back(std::move(entry));
    return m_waiting.size() == 1;
}

void WriteBatch::commit(const Respond &respond, const Answered &answered)
{
    std::vector<Entry> writes = std::move(m_waiting);
    m_waiting.clear();
    std::vector<HttpResponse> responses;
    responses.reserve(writes.size());
    try {
        Database::Transaction transaction(m_db);
        for (const Entry &write : writes) {
            // A write whose error ended the whole transaction leaves none
            // for the ones after it.
            if (!m_db.inTransaction()) {
                responses.push_back(notStored());
                continue;
            }
            Database::Transaction own(m_db);
            responses.push_back(respond(write.request, write.caller));
            if (responses.back().status < 400 && m_db.inTransaction())
                own.commit();
        }
        transaction.commit();
    } catch (const std::exception &) {
        // Nothing of the batch is stored: every write is answered as failed.
        responses.assign(writes.size(), notStored());
    }
    for (std::size_t i = 0; i < writes.size(); ++i)
        answered(writes[i], responses[i]);
}

} // namespace tavorn::devbackend
