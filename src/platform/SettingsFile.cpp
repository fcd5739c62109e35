#include "platform/SettingsFile.h"

#include "platform/PlatformLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A damaged or missing file reads as no settings.
QVariantMap readValues(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object().toVariantMap();
}

bool writeValues(const QString &path, const QVariantMap &values)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The settings hold private texts (workshop chats, reports): the owner's only.
    file.setPermissions(ownerOnly);
    const QByteArray bytes = QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Indented);
    // A small write stays in the buffer until commit(), which would then put
    // an empty file in place on a full disk: flushed and checked first. The
    // old file stays when this fails.
    return file.write(bytes) == bytes.size() && file.flush() && file.commit();
}

} // namespace

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)), m_values(readValues(m_path))
{
    m_writer = std::thread([this] { writeLoop(); });
}

SettingsFile::~SettingsFile()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The thread writes what is still unwritten before it ends.
    m_writer.join();
}

bool SettingsFile::contains(const QString &key) const
{
    const std::lock_guard lock(m_mutex);
    return m_values.contains(key);
}

QVariant SettingsFile::value(const QString &key) const
{
    const std::lock_guard lock(m_mutex);
    return m_values.value(key);
}

QStringList SettingsFile::keys() const
{
    const std::lock_guard lock(m_mutex);
    return m_values.keys();
}

bool SettingsFile::set(const QString &key, const QVariant &value)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_values.constFind(key);
        if (found != m_values.cend() && *found == value)
            return false;
        m_values.insert(key, value);
        ++m_changes;
    }
    m_wake.notify_one();
    return true;
}

bool SettingsFile::remove(const QString &key)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_values.remove(key) == 0)
            return false;
        ++m_changes;
    }
    m_wake.notify_one();
    return true;
}

QStringList SettingsFile::clear()
{
    QStringList removed;
    {
        const std::lock_guard lock(m_mutex);
        removed = m_values.keys();
        m_values.clear();
        ++m_changes;
    }
    m_wake.notify_one();
    return removed;
}

void SettingsFile::flush()
{
    std::unique_lock lock(m_mutex);
    const quint64 made = m_changes;
    m_written.wait(lock, [&] { return m_writtenChanges >= made; });
}

void SettingsFile::writeLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || m_changes != m_writtenChanges; });
        if (m_changes == m_writtenChanges)
            return;
        // A copy shares the values; a change made while the file is written
        // copies them for itself and is written next.
        const QVariantMap values = m_values;
        const quint64 changes = m_changes;
        lock.unlock();
        if (!writeValues(m_path, values))
            qCWarning(platformLog, "Tavorn: no se han podido guardar los ajustes en %s", qUtf8Printable(m_path));
        lock.lock();
        m_writtenChanges = changes;
        m_written.notify_all();
    }
}

} // namespace tavorn
