/*
 * Turns the application's state changes into a signal emitted on each change to active, dropping
 * the other states.
 */
#include "platform/ActivationMonitor.h"

#include <QGuiApplication>

namespace tavorn {

ActivationMonitor::ActivationMonitor(bool followApplication, QObject *parent) : QObject(parent)
{
    // Null under a plain QCoreApplication; then only notifyBecameActive() emits.
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!followApplication || !application)
        return;
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            Q_EMIT becameActive();
    });
}

} // namespace tavorn
