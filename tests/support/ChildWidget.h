#pragma once

#include <QString>
#include <QWidget>

namespace tavorn::test {

// The child of `root` with this object name and type; a missing one ends the
// test process, naming it (a test cannot go on without the control it drives).
template <typename T> T *child(QWidget &root, const QString &name)
{
    T *found = root.findChild<T *>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

} // namespace tavorn::test
