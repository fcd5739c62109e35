/*
 * Adds typed reads and change signals to a SettingsFile, which holds the values. The typed getters
 * go through value() and look at the stored type first, so a missing key or a value of another
 * type reads as nothing, or as an empty list, instead of being converted. Writers emit changed()
 * when the file's own call returns true. standard() builds the shared store on first use and has
 * it synced as the application object ends.
 */
#include "platform/UserDefaults.h"

#include "platform/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A free function, because qAddPostRoutine() takes a plain function pointer.
void syncStandard()
{
    UserDefaults::standard().sync();
}

// Runs once, while standard() initialises its static object, so the routine is registered a single
// time.
QString standardPath()
{
    // Also written while the application object ends, while everything the
    // writing uses is still there.
    qAddPostRoutine(syncStandard);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(u"Tavorn/settings.json"_s);
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    // Built on the first call and destroyed at process exit, so it is still there when the post
    // routine runs.
    static UserDefaults defaults(standardPath());
    return defaults;
}

UserDefaults::UserDefaults(const QString &filePath, QObject *parent) : QObject(parent)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // A file older builds wrote readable by everyone becomes private at once.
    if (QFile::exists(filePath))
        QFile::setPermissions(filePath, ownerOnly);
    // Created after the folder exists and the permissions are narrowed, so it starts from a file
    // that is already private.
    m_file = std::make_unique<SettingsFile>(filePath);
}

// The file's writer finishes what is unwritten before it ends.
UserDefaults::~UserDefaults() = default;

bool UserDefaults::contains(const QString &key) const
{
    return m_file->contains(key);
}

QVariant UserDefaults::value(const QString &key) const
{
    return m_file->value(key);
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const QVariant v = value(key);
    // A stored 5 or true gives nothing here, not "5" or "true".
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<bool> UserDefaults::boolean(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<double> UserDefaults::number(const QString &key) const
{
    const QVariant v = value(key);
    // A number may be held as a double or as the integer type a caller passed in. Bool isn't
    // listed, so true doesn't read as 1.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<qint64> UserDefaults::integer(const QString &key) const
{
    const auto n = number(key);
    if (!n)
        return std::nullopt;
    // The value passes through a double: a fraction is cut towards zero (2.9 gives 2, -2.9 gives
    // -2), and whole numbers are exact up to 2^53.
    return qint64(*n);
}

QStringList UserDefaults::stringList(const QString &key) const
{
    const QVariant v = value(key);
    // A list can be held as a QStringList or, as Qt represents JSON arrays, as a list of variants.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    QStringList result;
    if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : v.toList()) {
            // Items that aren't strings are left out: "a", 3, "b" gives "a" and "b".
            if (item.typeId() == QMetaType::QString)
                result.append(item.toString());
        }
    }
    return result;
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    if (m_file->set(key, value))
        Q_EMIT changed(key);
}

void UserDefaults::remove(const QString &key)
{
    if (m_file->remove(key))
        Q_EMIT changed(key);
}

QStringList UserDefaults::keys() const
{
    return m_file->keys();
}

void UserDefaults::clear()
{
    // The signals go out after the file's clear() has returned, from the list of keys it gave
    // back.
    const QStringList all = m_file->clear();
    for (const QString &key : all)
        Q_EMIT changed(key);
}

void UserDefaults::sync()
{
    m_file->flush();
}

QString UserDefaults::filePath() const
{
    return m_file->path();
}

} // namespace tavorn
