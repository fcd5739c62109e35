/*
 * Runs the HTTP client against two small servers on loopback and checks its limits on size,
 * redirects, addresses and cookies. initTestCase() gives the servers their routes; a test then
 * builds a client from rules(), waits for its task with outcomeOf() and compares the text made by
 * describe(). The servers live on the test's own thread, so they answer only while the wait runs
 * the event loop. They count requests and keep the last head for each path, which lets a test
 * prove what was asked and what was not. Those counts are not reset between tests, so some checks
 * depend on order.
 */
#include "TavornTest.h"

#include "BlockingWait.h"
#include "platform/HttpAddress.h"
#include "platform/HttpClient.h"
#include "platform/NetworkError.h"

#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::test::blockingWait;

namespace {

// Serves both as the client's limit and as the size of the bodies sent at its edge. The expected
// texts spell it out as 65536 bytes, so they change together with it.
constexpr qint64 cap = 64 * 1024;

// A server on loopback that answers in raw bytes, so a test can send what no
// well-behaved server would: a length that lies, a body without end.
class RawServer : public QObject
{
public:
    using Answer = std::function<void(QTcpSocket &socket, const QByteArray &head)>;

    // Listens from construction, so url() has its port before any test function runs. Port 0 asks
    // the system for a free one, which also gives two servers different origins.
    RawServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection may stand for several waiting sockets, so the queue is drained.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(*socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    // Paths are matched without their query, and a second answer for a path replaces the first.
    void route(const QByteArray &path, Answer answer) { m_routes.insert(path, std::move(answer)); }
    QUrl url(const QString &pathAndQuery) const
    {
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(pathAndQuery));
    }
    // Zero for a path nobody asked for; the lookup adds no entry.
    int hits(const QByteArray &path) const { return m_hits.value(path); }
    QByteArray lastHead(const QByteArray &path) const { return m_heads.value(path); }

private:
    // Gathers bytes until the blank line that ends a request head, since a head may come in
    // several reads. From "GET /fits?x=1 HTTP/1.1" it takes the second word as target and the part
    // before '?' as path, giving "/fits". Request bodies are not handled: the tests only send GET.
    void read(QTcpSocket &socket)
    {
        QByteArray &buffer = m_buffers[&socket];
        buffer += socket.readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        // Emptied so that the next request on a kept-alive connection starts afresh.
        buffer.clear();
        const QByteArray target = head.split(' ').value(1);
        const QByteArray path = target.split('?').value(0);
        // Counted before the route is looked up, so a request answered with 404 counts too.
        ++m_hits[path];
        m_heads.insert(path, head);
        if (const auto answer = m_routes.constFind(path); answer != m_routes.constEnd())
            (*answer)(socket, head);
        else
            socket.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_routes;
    QHash<QByteArray, int> m_hits;
    QHash<QByteArray, QByteArray> m_heads;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Each extra header must bring its own \r\n, because the blank line that closes the head is added
// straight after them. The lambda holds copies, as it is called long after this function has
// returned.
RawServer::Answer withBody(qint64 size, const QByteArray &headers = {})
{
    return [size, headers](QTcpSocket &socket, const QByteArray &) {
        socket.write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(size) + "\r\n" + headers + "\r\n");
        socket.write(QByteArray(size, 'x'));
    };
}

// Writes `piece` again every millisecond the last one has gone out, until
// the client hangs up. The pause matters: the server shares the client's
// thread, and a server writing on every bytesWritten keeps that thread too
// busy for Qt to hand the client what its network thread read.
void pump(QTcpSocket &socket, const QByteArray &piece)
{
    // The socket owns the timer, so deleting the socket after a disconnect ends the writing as
    // well.
    auto *const beat = new QTimer(&socket);
    beat->setInterval(1ms);
    QObject::connect(beat, &QTimer::timeout, &socket, [&socket, piece] {
        // A new piece is queued only when less than one is still waiting, which keeps the unsent
        // data under two pieces however slowly the client reads.
        if (socket.bytesToWrite() < piece.size())
            socket.write(piece);
    });
    beat->start();
    socket.write(piece);
}

// An empty error means that answer is the server's; otherwise answer is a default value and says
// nothing.
struct Outcome
{
    std::optional<NetworkError::Code> error;
    HttpAnswer answer;
};

// Turns a thrown NetworkError into a value that can be compared; other exceptions pass through.
// The 15 s wait is longer than the 10 s idle time-out of rules(), so a stalled transfer ends with
// the client's own error first.
Outcome outcomeOf(QCoro::Task<HttpAnswer> task)
{
    try {
        return {std::nullopt, blockingWait(std::move(task), 15s)};
    } catch (const NetworkError &error) {
        return {error.code(), {}};
    }
}

// One line of text per outcome lets a data row state success and failure in the same column, such
// as "200, 65536 bytes" or "too large". Codes without a case of their own share "network error",
// so a test that must tell them apart needs a new case here.
QString describe(const Outcome &outcome)
{
    if (!outcome.error)
        return u"%1, %2 bytes"_s.arg(outcome.answer.status).arg(outcome.answer.body.size());
    using Code = NetworkError::Code;
    switch (*outcome.error) {
    case Code::dataLengthExceedsMaximum:
        return u"too large"_s;
    case Code::redirectRefused:
        return u"redirect refused"_s;
    case Code::badURL:
        return u"refused address"_s;
    case Code::timedOut:
        return u"timed out"_s;
    default:
        return u"network error"_s;
    }
}

// Bytes that differ from their neighbours, so a body put together in the
// wrong order or with a gap does not compare equal.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The pattern repeats every 251 bytes: 0, 7, 14 and so on up to 245, then 252 % 251 = 1. As
    // 251 is prime and divides neither a power of two nor 100'000, blocks of such sizes start at
    // different points of the pattern and cannot be swapped unnoticed.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

// 3145745 bytes; the odd 17 keep the last piece from filling a round-sized buffer.
const QByteArray wholeBody = patterned(3 * 1024 * 1024 + 17);

// Plain HTTP to loopback has to be allowed here, because the test servers speak nothing else.
HttpRules rules(HttpRules::Redirects redirects = HttpRules::Redirects::sameOrigin)
{
    return {.allowLoopbackHttp = true, .redirects = redirects, .idleTimeout = 10s, .maxBytes = cap};
}

} // namespace

class HttpTest : public QObject
{
    Q_OBJECT

    RawServer m_server;
    RawServer m_other; // another origin: the same host on another port
    // Read when /redirect is answered, not when the route is set up, so a test must fill it before
    // it sends the request.
    QByteArray m_redirectTo;

private Q_SLOTS:
    void initTestCase()
    {
        m_server.route("/fits", withBody(cap));
        m_server.route("/over", withBody(cap + 1));
        m_server.route("/announced", [](QTcpSocket &socket, const QByteArray &) {
            // A length over the cap, and then nothing: only the header can
            // stop this one before the idle time-out.
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n");
        });
        m_server.route("/endless", [](QTcpSocket &socket, const QByteArray &) {
            // With neither a length nor chunks, the body ends when the connection closes, so the
            // client can only count what arrives.
            socket.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            pump(socket, QByteArray(16 * 1024, 'x'));
        });
        m_server.route("/chunked", [](QTcpSocket &socket, const QByteArray &) {
            socket.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // A chunk's size is written in hex: 4000 is 0x4000, or 16384 bytes. Four chunks make
            // exactly the cap and the fifth passes it; the zero chunk that would end the body
            // never comes.
            pump(socket, "4000\r\n" + QByteArray(0x4000, 'x') + "\r\n");
        });
        // qCompress puts a four-byte length before its zlib stream; mid(4) removes it, since the
        // deflate encoding expects the stream alone.
        m_server.route("/deflated", [](QTcpSocket &socket, const QByteArray &) {
            // 80 bytes on the wire that inflate to a megabyte.
            const QByteArray deflated = qCompress(QByteArray(1024 * 1024, '\0')).mid(4);
            socket.write("HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: "
                         + QByteArray::number(deflated.size()) + "\r\n\r\n" + deflated);
        });
        m_server.route("/error", [](QTcpSocket &socket, const QByteArray &) {
            socket.write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 5\r\n\r\nlleno");
        });
        m_server.route("/redirect", [this](QTcpSocket &socket, const QByteArray &) {
            socket.write("HTTP/1.1 302 Found\r\nLocation: " + m_redirectTo + "\r\nContent-Length: 0\r\n\r\n");
        });
        m_other.route("/fits", withBody(cap));
        m_server.route("/whole", [](QTcpSocket &socket, const QByteArray &) {
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(wholeBody.size()) + "\r\n\r\n"
                         + wholeBody);
        });
        m_server.route("/wholeChunked", [](QTcpSocket &socket, const QByteArray &) {
            QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
            // Gives 31 chunks of 100'000 bytes (186a0 in hex) and a last one of 45745 (b2b1);
            // mid() shortens the last by itself.
            for (qsizetype start = 0; start < wholeBody.size(); start += 100'000) {
                const QByteArray piece = wholeBody.mid(start, 100'000);
                answer += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            }
            // The chunk of size zero marks the end of the body; without it the client would go on
            // waiting.
            socket.write(answer + "0\r\n\r\n");
        });
        m_server.route("/wholeDeflated", [](QTcpSocket &socket, const QByteArray &) {
            // The length announced is the wire's, shorter than the body.
            const QByteArray deflated = qCompress(wholeBody).mid(4);
            socket.write("HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: "
                         + QByteArray::number(deflated.size()) + "\r\n\r\n" + deflated);
        });
        m_server.route("/cookie", withBody(2, "Set-Cookie: session=secreta; Path=/\r\n"));
        m_server.route("/echo", withBody(2));
    }

    // The cap holds whatever the server says about the body's length.
    void bodiesStopAtTheCap_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("outcome");
        // The cap itself is still allowed: 65536 bytes pass and, in the next row, 65537 do not.
        QTest::newRow("exactly the cap") << u"/fits"_s << u"200, 65536 bytes"_s;
        QTest::newRow("one byte over") << u"/over"_s << u"too large"_s;
        QTest::newRow("announced over, never sent") << u"/announced"_s << u"too large"_s;
        QTest::newRow("no length, no end") << u"/endless"_s << u"too large"_s;
        QTest::newRow("chunked, no end") << u"/chunked"_s << u"too large"_s;
        QTest::newRow("small on the wire, large inflated") << u"/deflated"_s << u"too large"_s;
        // A 503 comes back as a status with its body; NetworkError is kept for exchanges that gave
        // no usable answer.
        QTest::newRow("an error status is an answer") << u"/error"_s << u"503, 5 bytes"_s;
    }

    void bodiesStopAtTheCap()
    {
        QFETCH(QString, path);
        QFETCH(QString, outcome);
        HttpClient client(rules());
        QCOMPARE(describe(outcomeOf(client.get(m_server.url(path)))), outcome);
    }

    // A body of megabytes arrives in many pieces; the answer holds them all,
    // in order, however the server framed them.
    void bodiesArriveWhole_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("with a length") << u"/whole"_s;
        QTest::newRow("chunked") << u"/wholeChunked"_s;
        QTest::newRow("deflated, the length the wire's") << u"/wholeDeflated"_s;
    }

    void bodiesArriveWhole()
    {
        QFETCH(QString, path);
        HttpRules roomy = rules();
        // The usual cap of 64 KiB would refuse these 3 MiB bodies before their order could be
        // checked.
        roomy.maxBytes = 8 * 1024 * 1024;
        HttpClient client(roomy);
        const Outcome outcome = outcomeOf(client.get(m_server.url(path)));
        QCOMPARE(describe(outcome), u"200, %1 bytes"_s.arg(wholeBody.size()));
        // The line before compares only the status and size; this one finds bytes that are out of
        // place.
        QVERIFY(outcome.answer.body == wholeBody);
    }

    void redirectsKeepTheRules_data()
    {
        using Redirects = HttpRules::Redirects;
        QTest::addColumn<Redirects>("rule");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("outcome");
        // Built at run time because the ports are known only once the servers listen.
        const QString sameServer = m_server.url(u"/fits"_s).toString();
        const QString otherPort = m_other.url(u"/fits"_s).toString();
        QTest::newRow("same origin") << Redirects::sameOrigin << sameServer << u"200, 65536 bytes"_s;
        QTest::newRow("relative") << Redirects::sameOrigin << u"/fits"_s << u"200, 65536 bytes"_s;
        QTest::newRow("another origin") << Redirects::sameOrigin << otherPort << u"redirect refused"_s;
        // Same target as the row above, so the rule alone decides. Going from plain HTTP to plain
        // HTTP on loopback loses no protection.
        QTest::newRow("another origin, no less safe") << Redirects::noLessSafe << otherPort << u"200, 65536 bytes"_s;
        QTest::newRow("plain http off this machine")
            << Redirects::noLessSafe << u"http://192.0.2.1/x"_s << u"redirect refused"_s;
        // Qt follows no other scheme: the redirect itself is the answer.
        QTest::newRow("not http at all") << Redirects::noLessSafe << u"file:///etc/passwd"_s << u"302, 0 bytes"_s;
    }

    void redirectsKeepTheRules()
    {
        QFETCH(HttpRules::Redirects, rule);
        QFETCH(QString, to);
        QFETCH(QString, outcome);
        HttpClient client(rules(rule));
        m_redirectTo = to.toUtf8();
        // The row that may reach the other server adds to its count, so the check below is against
        // the count just before this request, not against zero.
        const int before = m_other.hits("/fits");
        QCOMPARE(describe(outcomeOf(client.get(m_server.url(u"/redirect"_s)))), outcome);
        // A refusal has to come before the request goes out, not after the other server's answer
        // is in.
        if (outcome == u"redirect refused")
            QCOMPARE(m_other.hits("/fits"), before);
    }

    void refusedAddressesAreNeverAsked()
    {
        HttpRules strict = rules();
        strict.allowLoopbackHttp = false;
        HttpClient client(strict);
        QCOMPARE(describe(outcomeOf(client.get(m_server.url(u"/echo"_s)))), u"refused address"_s);
        // Holds only while no earlier test asks for /echo. Qt Test runs the functions in the order
        // they are declared, so this one must stay ahead of the cookie test.
        QCOMPARE(m_server.hits("/echo"), 0);
        QVERIFY(!isOffline(NetworkError(NetworkError::Code::badURL)));
    }

    void cookiesAreNeitherKeptNorSent()
    {
        // One client makes both requests: a cookie kept from the first, valid for Path=/, would go
        // out with the second.
        HttpClient client(rules());
        QCOMPARE(describe(outcomeOf(client.get(m_server.url(u"/cookie"_s)))), u"200, 2 bytes"_s);
        QCOMPARE(describe(outcomeOf(client.get(m_server.url(u"/echo"_s)))), u"200, 2 bytes"_s);
        // Header names ignore case, so the head is lowered before the search.
        const QByteArray head = m_server.lastHead("/echo").toLower();
        QVERIFY(!head.contains("cookie:"));
        QVERIFY(!head.contains("authorization:"));
    }

    // Offline means that no connection could be had. A cancelled request, or one stopped by the
    // client's own rules, must not be taken for a lost network.
    void onlyMissingConnectionsAreOffline_data()
    {
        using Code = NetworkError::Code;
        QTest::addColumn<Code>("code");
        QTest::addColumn<bool>("offline");
        QTest::newRow("timed out") << Code::timedOut << true;
        QTest::newRow("host not found") << Code::cannotFindHost << true;
        QTest::newRow("cancelled") << Code::cancelled << false;
        QTest::newRow("over the cap") << Code::dataLengthExceedsMaximum << false;
        QTest::newRow("redirect refused") << Code::redirectRefused << false;
        QTest::newRow("address refused") << Code::badURL << false;
    }

    void onlyMissingConnectionsAreOffline()
    {
        QFETCH(NetworkError::Code, code);
        QFETCH(bool, offline);
        QCOMPARE(isOffline(NetworkError(code)), offline);
    }

    // https passes with any host, while plain http passes only to this machine and only when the
    // flag allows it. The flag is set in most of the refused rows, to show that it opens nothing
    // else.
    void onlyHttpsLeavesThisMachine_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowLoopback");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << u"https://cdn.ejemplo.es/a.png"_s << false << true;
        QTest::newRow("HTTPS") << u"HTTPS://cdn.ejemplo.es/a.png"_s << false << true;
        QTest::newRow("http elsewhere") << u"http://cdn.ejemplo.es/a.png"_s << true << false;
        QTest::newRow("http to the local network") << u"http://192.168.1.1/a.png"_s << true << false;
        QTest::newRow("http to this machine when allowed") << u"http://127.0.0.1:8080/a.png"_s << true << true;
        // QUrl lowers the case of scheme and host, so odd capitals make no difference.
        QTest::newRow("http to localhost when allowed") << u"http://LocalHost/a.png"_s << true << true;
        QTest::newRow("http to ::1 when allowed") << u"http://[::1]/a.png"_s << true << true;
        QTest::newRow("http to this machine otherwise") << u"http://localhost/a.png"_s << false << false;
        QTest::newRow("a local file") << u"file:///etc/passwd"_s << true << false;
        QTest::newRow("ftp") << u"ftp://a.es/a.png"_s << true << false;
        // Three slashes leave the host empty, so the right scheme is not enough.
        QTest::newRow("no host") << u"https:///a.png"_s << true << false;
        QTest::newRow("empty") << QString() << true << false;
    }

    void onlyHttpsLeavesThisMachine()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowLoopback);
        QFETCH(bool, allowed);
        QCOMPARE(HttpAddress::isSecure(QUrl(address), allowLoopback), allowed);
    }
};

TAVORN_TEST_MAIN(HttpTest)
#include "tst_http.moc"
