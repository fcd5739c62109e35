#pragma once

#include <QString>

namespace tavorn {

// State of the sync engine (AppState::SyncStatus); a failure carries the
// text shown to the user.
class SyncStatus final
{
public:
    enum class Case { idle, syncing, offline, failed };

    // Idle.
    SyncStatus() = default;
    static SyncStatus idle() { return SyncStatus(Case::idle, {}); }
    static SyncStatus syncing() { return SyncStatus(Case::syncing, {}); }
    static SyncStatus offline() { return SyncStatus(Case::offline, {}); }
    static SyncStatus failed(const QString &message) { return SyncStatus(Case::failed, message); }

    Case type() const { return m_case; }
    // Empty unless failed.
    const QString &message() const { return m_message; }

    friend bool operator==(const SyncStatus &, const SyncStatus &) = default;

private:
    SyncStatus(Case value, QString message) : m_case(value), m_message(std::move(message)) { }

    Case m_case = Case::idle;
    QString m_message;
};

} // namespace tavorn
