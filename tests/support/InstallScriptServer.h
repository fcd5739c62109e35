/*
 * Makes a throwaway key and certificate with the openssl program, loads them into a TLS server and
 * answers GET requests from memory. The constructor does all the setup and ends the process if a
 * step fails, so a constructed object is already listening. Requests are then handled by Qt
 * signals, so the thread's event loop must run while a client waits. Each connection gathers bytes
 * until its headers end, gets one answer and is closed.
 */
#pragma once

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// Serves one install script over https on 127.0.0.1 with a certificate of
// its own, which curl trusts through CURL_CA_BUNDLE; any other path is 404.
class InstallScriptServer : public QObject
{
public:
    explicit InstallScriptServer(const QString &folder, QByteArray script) : m_script(std::move(script))
    {
        QProcess openssl;
        // The key is written without a passphrase, so QSslKey can load it below. The
        // subjectAltName entry matters because clients match an IP address against it.
        openssl.start(u"openssl"_s,
                      {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                       u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s,
                       u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s, folder + u"/key.pem"_s, u"-out"_s,
                       folder + u"/cert.pem"_s});
        if (!openssl.waitForFinished(60'000) || openssl.exitCode() != 0)
            qFatal("openssl could not make a certificate: %s", openssl.readAllStandardError().constData());
        QFile key(folder + u"/key.pem"_s);
        QFile certificate(folder + u"/cert.pem"_s);
        if (!key.open(QIODevice::ReadOnly) || !certificate.open(QIODevice::ReadOnly))
            qFatal("no certificate");
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
        configuration.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
        m_server.setSslConfiguration(configuration);
        // One signal may stand for several waiting connections, so the queue is drained.
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        // Only programs started after this inherit the variable.
        qputenv("CURL_CA_BUNDLE", QFile::encodeName(folder + u"/cert.pem"_s));
    }

    QString url(const QString &path) const { return u"https://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path); }
    int requests() const { return m_requests; }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_received[socket] += socket->readAll();
            const QByteArray &request = m_received[socket];
            if (!request.contains("\r\n\r\n"))
                return;
            ++m_requests;
            // The trailing space ends the path, so "/install.sh?x=1" gets the 404.
            const bool found = request.startsWith("GET /install.sh ");
            const QByteArray body = found ? m_script : QByteArray("no\n");
            socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") + "Content-Length: "_ba
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            // Closes only after the queued answer has been written.
            socket->disconnectFromHost();
            m_received.remove(socket);
        });
    }

    QSslServer m_server;
    QByteArray m_script;
    QHash<QTcpSocket *, QByteArray> m_received;
    int m_requests = 0;
};

} // namespace tavorn::test
