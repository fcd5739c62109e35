/*
 * Turns process signals into a Qt signal by way of a socket pair. The constructor opens the pair,
 * watches its reading end and only then installs the handler. The handler writes one byte, the
 * event loop wakes readSignal(), and that emits terminationRequested(). The pair is file-wide
 * state because a C signal handler receives no object pointer.
 */
#include "platform/TerminationSignals.h"

#include "platform/PlatformLog.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavorn {

namespace {

// The write end is all a signal handler may touch: it writes the signal's
// number, and the main thread reads it from the other end.
int socketPair[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal)
{
    // One byte is enough: SIGINT is 2 and SIGTERM is 15.
    const unsigned char number = static_cast<unsigned char>(signal);
    // This end is non-blocking, so with a full buffer the byte is lost instead of the handler
    // hanging.
    const ssize_t written = ::write(socketPair[0], &number, 1);
    (void)written;
}

const int handledSignals[] = {SIGTERM, SIGINT};

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socketPair) != 0) {
        qCWarning(platformLog, "Tavorn: no se pudo preparar el aviso de cierre");
        // No handler has been installed yet, so both signals keep the action they had.
        return;
    }
    ::fcntl(socketPair[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(socketPair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // The default action returns before the pair is closed, so a late signal can't make the
    // handler write to a closed descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    for (int &end : socketPair) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    if (::read(socketPair[1], &number, 1) == 1)
        Q_EMIT terminationRequested(number);
}

} // namespace tavorn
