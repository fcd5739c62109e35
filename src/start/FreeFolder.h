#pragma once

#include <QString>

namespace tavorn {

// The first free <parent>/<name>, <name>-2, <name>-3…, made empty now by this
// call: a folder that exists, or that someone makes meanwhile, is skipped,
// never reused, so what the caller puts there and may remove again is its
// own. Throws an Error when the parent or the new folder cannot be made.
QString makeFreeFolder(const QString &parent, const QString &name);

// Removes `folder` with all it holds, only when it lies inside `parent`.
void removeFolderInside(const QString &folder, const QString &parent);

} // namespace tavorn
