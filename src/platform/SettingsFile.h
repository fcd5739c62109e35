#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavorn {

// Settings held in memory and written to their JSON file by a thread of its
// own, so that a change never waits for the disk: each write takes the
// values as they are then, in the order the changes were made, and the
// last change is on disk once flush() returns or the object is gone. Safe
// to use from any thread.
class SettingsFile final
{
public:
    explicit SettingsFile(QString path);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    const QString &path() const { return m_path; }

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    QStringList keys() const;

    // Each returns whether the values changed.
    bool set(const QString &key, const QVariant &value);
    bool remove(const QString &key);
    // The keys there were.
    QStringList clear();

    // Waits until every change made so far is on disk.
    void flush();

private:
    void changed();
    void writeLoop();

    const QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    QVariantMap m_values;
    quint64 m_changes = 0;
    quint64 m_writtenChanges = 0;
    bool m_stopping = false;
    std::thread m_writer;
};

} // namespace tavorn
