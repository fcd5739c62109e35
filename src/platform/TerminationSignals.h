#pragma once

#include <QObject>

class QSocketNotifier;

namespace tavorn {

// SIGTERM (the desktop session ending, `kill`) and SIGINT (Ctrl+C in a
// terminal) as a request to quit, delivered on the main thread, so the
// application can finish its work first. A second signal while the first
// is being handled is another request; the handler decides.
class TerminationSignals final : public QObject
{
    Q_OBJECT
public:
    // One per process: it takes over the two signals' handlers.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested(int signal);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tavorn
