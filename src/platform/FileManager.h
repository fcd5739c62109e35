#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace tavorn {

// The desktop's file manager.
namespace FileManager {

using FolderOpener = std::function<void(const QUrl &folder)>;

// Shows the file selected in its folder through the session bus's
// org.freedesktop.FileManager1 (ShowItems); when nothing answers that call,
// its folder is opened through `openFolder` instead. Returns at once.
void showItem(const QString &path, FolderOpener openFolder);

} // namespace FileManager

} // namespace tavorn
