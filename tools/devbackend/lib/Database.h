#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "Checkpointer.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace tavorn::devbackend {

// A failed SQLite call. `extendedCode` is SQLite's extended result code
// (SQLITE_CONSTRAINT_UNIQUE and friends), so callers can map constraint
// violations to the answers a Postgres backend gives.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int extendedCode, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(extendedCode), m_message(message)
    { }
    int extendedCode() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

class Database;

// One prepared statement. Values are always bound, never spliced into SQL.
// A QVariant binds by its type: null, bool and integers as INTEGER, double as
// REAL, QByteArray as BLOB, everything else as TEXT.
class Statement final
{
public:
    Statement(Statement &&) noexcept;
    Statement &operator=(Statement &&) noexcept;
    ~Statement();

    Statement &bind(int index, const QVariant &value); // 1-based
    Statement &bindAll(const QVariantList &values);

    // Steps once: true while a row is available.
    bool next();
    // Runs to completion, for statements without rows.
    void run();
    // Ready to run again with new values.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // null, qint64, double, QString or QByteArray
    QVariant value(int column) const;

private:
    friend class Database;
    Statement(Database &db, sqlite3_stmt *stmt) : m_db(&db), m_stmt(stmt) { }
    Database *m_db;
    sqlite3_stmt *m_stmt;
};

// A SQLite connection with foreign keys on. ":memory:" or a file path.
// A file's write-ahead log is checkpointed off this connection's thread by a
// Checkpointer; the commit that finds the log past `maxLogFrames` pages
// checkpoints it here, waiting for that, so the log stays bounded when the
// passes in the background cannot keep up.
class Database final
{
public:
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Statement prepare(const QString &sql);
    void exec(const QString &sql); // several statements, no parameters
    qint64 changes() const;

    // Rolls back unless commit() was called. Inside another transaction it
    // is a savepoint: commit() keeps its changes for the outer one to
    // commit, and a rollback undoes only its own.
    class Transaction final
    {
    public:
        explicit Transaction(Database &db);
        ~Transaction();
        void commit();

    private:
        Database &m_db;
        bool m_nested;
        bool m_done = false;
    };

    // False once the transaction in progress has ended, also when SQLite
    // rolled it back itself after an error (a full disk).
    bool inTransaction() const;

    [[noreturn]] void fail(int result) const;

    static constexpr int maxLogFrames = 1500;

private:
    friend class Statement;
    // A finished statement waits, reset, for the next prepare() of its text:
    // most requests run the same few statements.
    void recycle(sqlite3_stmt *stmt);
    // BEGIN, COMMIT, SAVEPOINT …: prepared once, as other statements are.
    void control(const QString &sql);
    static int committed(void *self, sqlite3 *db, const char *name, int frames);
    static constexpr qsizetype maxIdlePerText = 4;
    static constexpr qsizetype maxIdleTexts = 512;

    sqlite3 *m_db = nullptr;
    QHash<QByteArray, QList<sqlite3_stmt *>> m_idle;
    std::unique_ptr<Checkpointer> m_checkpointer;
};

} // namespace tavorn::devbackend
