/*
 * Decides whether this process becomes the listener or passes its URLs to one that is already
 * there. start() first tries handOver(), which talks to the Unix socket with raw non-blocking
 * POSIX calls, and turns to listen() when that fails. On the listening side accept() collects a
 * peer's bytes until it disconnects, then splits them into lines and emits the signals. Both sides
 * rely on socketPath() giving the same path and on end of stream marking the end of the message.
 */
#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int handOverTimeoutMs = 1000;

// A socket descriptor, closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) { }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    // Two copies would close the same descriptor number twice, the second time perhaps after it
    // had been given to something else.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Whether `events` came on the descriptor before the deadline.
bool waitFor(int descriptor, short events, const QDeadlineTimer &deadline)
{
    // A signal can interrupt poll() with EINTR. The remaining time is worked out again on each
    // round, so interruptions don't lengthen the wait.
    for (;;) {
        pollfd watched{descriptor, events, 0};
        const int ready = ::poll(&watched, 1, int(deadline.remainingTime()));
        // This also covers a hang-up or an error on the socket, which the caller then learns from
        // its next send or recv.
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Connects to a listener that is there. A full backlog (EAGAIN) is a
// listener that is busy: tried again until the deadline.
bool connectTo(int descriptor, const sockaddr_un &address, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return true;
        if (errno == EINTR)
            continue;
        // Errors such as a missing socket file or a refused connection end the attempt at once, so
        // a first start isn't held up for the whole timeout.
        if (errno != EAGAIN || deadline.hasExpired())
            return false;
        // EAGAIN leaves no connection in progress that poll() could wait for, so the retries are
        // paced by a short sleep.
        QThread::msleep(10);
    }
}

bool sendAll(int descriptor, QByteArrayView bytes, const QDeadlineTimer &deadline)
{
    while (!bytes.isEmpty()) {
        // Without MSG_NOSIGNAL, a listener that closes early would end this process with SIGPIPE
        // instead of an error return.
        const ssize_t sent = ::send(descriptor, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            // send() may take only part: if 4 of 10 bytes went out, the next round offers the
            // remaining 6.
            bytes = bytes.sliced(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno == EAGAIN && waitFor(descriptor, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

// Waits until the listener, having read everything, closes its end.
void awaitClose(int descriptor, const QDeadlineTimer &deadline)
{
    char ignored[64];
    // Whatever the listener sends is discarded. The loop ends on end of stream (0), on a real
    // error or when the deadline passes.
    while (waitFor(descriptor, POLLIN, deadline)) {
        const ssize_t read = ::recv(descriptor, ignored, sizeof ignored, 0);
        if (read == 0 || (read < 0 && errno != EINTR && errno != EAGAIN))
            return;
    }
}

// The peer's user id, from the kernel: nobody can lie about it.
bool peerIsSameUser(const QLocalSocket &socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const auto descriptor = int(socket.socketDescriptor());
    // A peer whose credentials can't be read counts as another user and is refused.
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    // Has to be set before listening starts, as it governs the access rights the socket file is
    // created with.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString &name)
{
    return QDir(runtimeFolder()).filePath(name + u".socket"_s);
}

SingleInstance::Role SingleInstance::start(const QStringList &urls)
{
    // Handing over comes first because listen() removes a socket file that stands in its way.
    if (handOver(m_name, urls))
        return Role::Secondary;
    return listen() ? Role::Primary : Role::Failed;
}

bool SingleInstance::handOver(const QString &name, const QStringList &urls)
{
    const QByteArray path = QFile::encodeName(socketPath(name));
    sockaddr_un address{};
    // One byte stays free for the terminating zero, which the zeroed struct already holds: with a
    // 108-byte sun_path the longest path is 107 bytes.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // Connecting and sending share this deadline: 300 ms spent on connecting leave 700 ms for the
    // message.
    const QDeadlineTimer deadline(handOverTimeoutMs);
    if (socket.get() < 0 || !connectTo(socket.get(), address, deadline))
        return false;
    QByteArray message = urls.join(u'\n').toUtf8();
    // Two URLs a and b travel as "a\nb\n". Without URLs the message is a lone "\n", from which the
    // listener gets no URL, only the activation request.
    message.append('\n');
    if (!sendAll(socket.get(), message, deadline))
        return false;
    ::shutdown(socket.get(), SHUT_WR);
    // The running instance has the message once it is written; its reading
    // it is waited for only briefly, so a busy one never holds this start.
    awaitClose(socket.get(), QDeadlineTimer(handOverTimeoutMs));
    return true;
}

bool SingleInstance::listen()
{
    if (m_server.listen(socketPath()))
        return true;
    // Nobody answered on it, so the file is left over from a crash.
    QLocalServer::removeServer(socketPath());
    return m_server.listen(socketPath());
}

void SingleInstance::accept()
{
    // Several peers may be waiting by the time this runs, so the queue is emptied until it returns
    // null.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Checked before any handler is connected, so a refused peer can't cause a signal.
        if (!peerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Shared by the two handlers below, and freed once both connections are gone.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
            buffer->append(socket->readAll());
            // Exactly 65536 bytes still pass; one more aborts the connection. The buffer keeps its
            // size, so the disconnect handler sees it is too large and drops the message whole.
            if (buffer->size() > maxMessageBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            // Bytes that arrived just before the disconnect may not have been read yet.
            buffer->append(socket->readAll());
            socket->deleteLater();
            if (buffer->size() > maxMessageBytes)
                return;
            QStringList urls;
            // "a\nb\n" splits into "a", "b" and an empty piece, which is skipped below.
            for (const QByteArray &line : buffer->split('\n')) {
                const QString url = QString::fromUtf8(line).trimmed();
                if (!url.isEmpty())
                    urls.append(url);
            }
            Q_EMIT activationRequested();
            if (!urls.isEmpty())
                Q_EMIT urlsReceived(urls);
        });
    }
}

} // namespace tavorn
