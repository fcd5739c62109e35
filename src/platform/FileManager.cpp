/*
 * Asks the desktop over the session bus to select a file, and opens the file's folder when that
 * fails. Without a bus the opener runs before showItem() returns; otherwise it runs later, from
 * the watcher.
 */
#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tavorn::FileManager {

void showItem(const QString &path, FolderOpener openFolder)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                         u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    // The path is sent as an encoded file URL, so a space travels as %20.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();
    // The watcher has no parent and deletes itself once finished. No reply within 10 seconds
    // counts as an error too, so the folder still opens.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10'000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, openFolder = std::move(openFolder)] {
                         if (watcher->isError())
                             openFolder(folder);
                         watcher->deleteLater();
                     });
}

} // namespace tavorn::FileManager
