#pragma once

#include <QObject>

namespace tavorn {

// Tells when the application becomes active (its window gains the focus
// after another application had it). Tests call notifyBecameActive().
class ActivationMonitor final : public QObject
{
    Q_OBJECT
public:
    // Follows the running QGuiApplication when `followApplication` is true.
    explicit ActivationMonitor(bool followApplication = true, QObject *parent = nullptr);

    void notifyBecameActive() { Q_EMIT becameActive(); }

Q_SIGNALS:
    void becameActive();
};

} // namespace tavorn
