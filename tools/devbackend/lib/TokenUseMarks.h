#pragma once

#include <QHash>
#include <QString>
#include <QTimer>

namespace tavorn::devbackend {

class Database;

// When each access token was last used on the MCP endpoint. A token's first
// use is stored at once (the app tells from it that an AI got connected);
// later ones are kept here and stored together: when the tokens are read
// (recordPending() before every read of access_tokens), `delay` after the
// first one kept, and when this goes. A busy agent's calls then cost one
// small write every few seconds instead of one write each.
class TokenUseMarks final
{
public:
    explicit TokenUseMarks(Database &db, int delayMs = 5000);
    // Stores what is pending; errors are dropped, the marks are a hint.
    ~TokenUseMarks();
    TokenUseMarks(const TokenUseMarks &) = delete;
    TokenUseMarks &operator=(const TokenUseMarks &) = delete;

    // `firstUse`: the token had no last use stored.
    void used(const QString &tokenID, qint64 micros, bool firstUse);
    // Stores every pending mark. Throws DatabaseError.
    void recordPending();

private:
    Database &m_db;
    QHash<QString, qint64> m_pending; // token id -> its latest use, in µs since the epoch
    QTimer m_timer;
};

} // namespace tavorn::devbackend
