#pragma once

#include "AuthService.h"
#include "HttpExchange.h"
#include "HttpFrontend.h"

#include <functional>
#include <vector>

namespace tavorn::devbackend {

class Database;

// Page writes that arrive together commit together. Each write runs in a
// savepoint of one transaction, in arrival order, so it sees the writes
// before it and a refused one undoes only its own; the answers go out once
// the transaction has committed, so none is sent for a write that is not
// stored. One commit for many writes appends each changed database page to
// the log once instead of once per write.
class WriteBatch final
{
public:
    struct Entry
    {
        HttpRequest request;
        PendingReply reply;
        qsizetype logIndex;
        Caller caller;
    };
    using Respond = std::function<HttpResponse(const HttpRequest &, const Caller &)>;
    using Answered = std::function<void(Entry &, const HttpResponse &)>;

    explicit WriteBatch(Database &db) : m_db(db) { }

    // True when this was the first write waiting: the caller then arranges
    // for commit() to run once the requests that arrived with it are queued.
    bool add(Entry entry);
    bool isEmpty() const { return m_waiting.empty(); }

    // Runs every waiting write through `respond`, commits them, and hands
    // each its answer; when the commit fails, each gets the failure instead.
    void commit(const Respond &respond, const Answered &answered);

private:
    Database &m_db;
    std::vector<Entry> m_waiting;
};

} // namespace tavorn::devbackend
