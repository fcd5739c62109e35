/*
 * Wraps one SQLite connection and reuses its compiled statements. A Statement borrows a handle
 * from the connection and gives it back when destroyed, so it must not outlive its Database.
 * Failed calls become DatabaseError through fail(), and a transaction left without a commit is
 * undone by its destructor. For a file, each commit reports the log's length through a hook, which
 * either wakes the background checkpointer or checkpoints on the spot.
 */
#include "Database.h"

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    // A null handle marks the moved-from statement, so its destructor does not recycle the handle
    // a second time.
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // The handle held so far goes back to its own connection before being replaced, otherwise
        // it would be lost.
        if (m_stmt)
            m_db->recycle(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    if (m_stmt)
        m_db->recycle(m_stmt);
}

Statement &Statement::bind(int index, const QVariant &value)
{
    int result = SQLITE_OK;
    // This asks about the variant, not its content: a null QString inside a variant is bound as
    // empty text, not as NULL.
    if (value.isNull()) {
        result = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            result = sqlite3_bind_int64(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
            result = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            result = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone when this block ends.
            result
                = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            result = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            break;
        }
        }
    }
    if (result != SQLITE_OK)
        m_db->fail(result);
    return *this;
}

Statement &Statement::bindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::next()
{
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // fail() does not return, so a caller sees false only for a statement that has run to its end.
    m_db->fail(result);
}

void Statement::run()
{
    while (next()) { }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // A reset alone keeps the old values. After clearing, a parameter that is not bound again is
    // NULL.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
    }
    default: {
        // The pointer is fetched before the length, because asking for text may convert the value
        // and change its size in bytes.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
    }
    }
}

Database::Database(const QString &path)
{
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (result != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : u"out of memory"_s;
        // No destructor runs when a constructor throws, so the handle is closed here.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(result, message);
    }
    // With these on, a broken unique constraint and a broken foreign key give different codes.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 2000);
    // A page cache of 64 MB and the file mapped: reads of a large database
    // come from memory instead of a read call per page.
    exec(u"PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
         " PRAGMA cache_size = -65536; PRAGMA mmap_size = 268435456;"_s);
    if (path != u":memory:" && !path.isEmpty()) {
        // SQLite's automatic checkpoint is itself a commit hook, so this must come before our hook
        // is set: run later, it would replace it. The checkpointer in turn needs the WAL mode set
        // above.
        exec(u"PRAGMA wal_autocheckpoint = 0"_s);
        m_checkpointer = std::make_unique<Checkpointer>(path);
        sqlite3_wal_hook(m_db, &Database::committed, this);
    }
}

Database::~Database()
{
    // No pass runs once the connection closes; closing checkpoints what is left.
    sqlite3_wal_hook(m_db, nullptr, nullptr);
    m_checkpointer.reset();
    // sqlite3_close() refuses to close a connection that still has statements, so the idle ones
    // are finalized first.
    for (const QList<sqlite3_stmt *> &statements : std::as_const(m_idle)) {
        for (sqlite3_stmt *stmt : statements)
            sqlite3_finalize(stmt);
    }
    sqlite3_close(m_db);
}

void Database::recycle(sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    QList<sqlite3_stmt *> &idle = m_idle[QByteArray(sqlite3_sql(stmt))];
    // With four handles of one text already idle, a fifth is finalized instead of kept.
    if (idle.size() >= maxIdlePerText || m_idle.size() > maxIdleTexts) {
        sqlite3_finalize(stmt);
        return;
    }
    idle.append(stmt);
}

int Database::committed(void *self, sqlite3 *db, const char *name, int frames)
{
    Checkpointer &checkpointer = *static_cast<Database *>(self)->m_checkpointer;
    // A log of 100 pages wakes nothing, since logGrew() ignores it; 256 to 1499 pages wake the
    // worker; from 1500 on the commit pays for the checkpoint itself.
    if (frames < maxLogFrames)
        checkpointer.logGrew(frames);
    else
        checkpointer.checkpointOnWriter(db, name);
    // The commit has happened whatever the checkpoint gave: an error here
    // would make it read as failed.
    return SQLITE_OK;
}

Statement Database::prepare(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    // The handle leaves the idle list while in use, so two live statements with the same text
    // never share a cursor or bindings.
    if (const auto idle = m_idle.find(text); idle != m_idle.end() && !idle->isEmpty())
        return Statement(*this, idle->takeLast());
    const int result = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr);
    if (result != SQLITE_OK)
        fail(result);
    return Statement(*this, stmt);
}

void Database::exec(const QString &sql)
{
    const int result = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        fail(result);
}

qint64 Database::changes() const
{
    return sqlite3_changes64(m_db);
}

void Database::fail(int result) const
{
    // Code and message describe the connection's latest failure, so this must be called before any
    // other SQLite call. The argument counts only without a connection.
    const int extended = m_db ? sqlite3_extended_errcode(m_db) : result;
    throw DatabaseError(extended, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString());
}

bool Database::inTransaction() const
{
    // SQLite leaves autocommit mode at BEGIN and returns to it when the transaction ends.
    return sqlite3_get_autocommit(m_db) == 0;
}

void Database::control(const QString &sql)
{
    prepare(sql).run();
}

Database::Transaction::Transaction(Database &db) : m_db(db), m_nested(db.inTransaction())
{
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // halfway through. Savepoints can share one name, because SQLite picks the innermost.
    m_db.control(m_nested ? u"SAVEPOINT nested"_s : u"BEGIN IMMEDIATE"_s);
}

Database::Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (m_nested) {
            m_db.control(u"ROLLBACK TO nested"_s);
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it.
            m_db.control(u"RELEASE nested"_s);
        } else {
            m_db.control(u"ROLLBACK"_s);
        }
    } catch (const DatabaseError &) {
        // SQLite ended the transaction itself (after an I/O error): nothing is left to undo.
    }
}

void Database::Transaction::commit()
{
    m_db.control(m_nested ? u"RELEASE nested"_s : u"COMMIT"_s);
    // Set only after success: if COMMIT throws, the destructor still rolls back.
    m_done = true;
}

} // namespace tavorn::devbackend
