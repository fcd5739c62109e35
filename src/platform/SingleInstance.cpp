#include "platform/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int connectTimeoutMs = 1000;

// The peer's user id, from the kernel: nobody can lie about it.
bool peerIsSameUser(const QLocalSocket &socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const auto descriptor = int(socket.socketDescriptor());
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
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return QDir(runtimeFolder()).filePath(m_name + u".socket"_s);
}

SingleInstance::Role SingleInstance::start(const QStringList &urls)
{
    if (sendToPrimary(urls))
        return Role::Secondary;
    return listen() ? Role::Primary : Role::Failed;
}

bool SingleInstance::sendToPrimary(const QStringList &urls) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    QByteArray message = urls.join(u'\n').toUtf8();
    message.append('\n');
    socket.write(message);
    socket.flush();
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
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
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        if (!peerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > maxMessageBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            socket->deleteLater();
            if (buffer->size() > maxMessageBytes)
                return;
            QStringList urls;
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
