/*
 * Talks to Figma's REST API and reads or builds links to its files. Each call makes a path and
 * query, request() sends them with the token and turns any status outside 2xx into a FigmaError,
 * and FigmaAnswers or FigmaComment decodes the body. The calls are coroutines, so their errors, a
 * bad key included, surface where the task is awaited. Copies of a client share one HttpClient,
 * which running requests keep alive.
 */
#include "design/FigmaClient.h"

#include "backend/QueryString.h"
#include "design/FigmaAnswers.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtConcurrent>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// A file answer of a large design runs to tens of megabytes.
constexpr qint64 maxAnswerBytes = 128LL * 1024 * 1024;

// A query name or value as a URL's query items are written: delimiters of
// the query ("&", "=", "+", "#") and spaces encoded, ":" and "," as they are.
QByteArray queryComponent(const QString &text)
{
    return QUrl::toPercentEncoding(text, ":,@/?!$'()*;");
}

QUrl withSortedQuery(QUrl url, QList<std::pair<QString, QString>> query)
{
    // Returning early leaves the URL without a bare "?" at its end.
    if (query.isEmpty())
        return url;
    // Sorting by name gives the same URL whatever order the caller used; being stable, it keeps
    // repeated names in their given order.
    std::stable_sort(query.begin(), query.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray text;
    for (const auto &[name, value] : std::as_const(query)) {
        if (!text.isEmpty())
            text += '&';
        text += queryComponent(name) + '=' + queryComponent(value);
    }
    // Percent-encoding has left only ASCII, so fromLatin1() loses nothing. An images query reads
    // format=png&ids=1:2,1:3&scale=2.0.
    url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    return url;
}

// 1 → "1.0", 0.5 → "0.5", 2 → "2.0".
QString decimal(double number)
{
    QString text = QString::number(number, 'g', 15);
    // The 'g' format writes 2 without a point, hence the added ".0". A number in exponent form,
    // such as 1e+20, is left as it is.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

QList<std::pair<QString, QString>> imagesQuery(const QStringList &ids, double scale)
{
    return {{u"format"_s, u"png"_s}, {u"ids"_s, ids.join(u',')}, {u"scale"_s, decimal(scale)}};
}

QList<std::pair<QString, QString>> oneQuery(const QString &name, const QString &value)
{
    return {{name, value}};
}

QJsonObject commentBody(const QString &message, const std::optional<QString> &frameID,
                        const std::optional<QPointF> &offset, const std::optional<QString> &replyTo)
{
    QJsonObject body{{u"message"_s, message}};
    // A reply carries only the id it answers, so frameID and offset are ignored with it. A frame
    // without an offset gets its pin at (16, 16), and with neither id the comment belongs to the
    // file as a whole.
    if (replyTo) {
        body.insert(u"comment_id"_s, *replyTo);
    } else if (frameID) {
        const QPointF point = offset.value_or(QPointF(16, 16));
        body.insert(u"client_meta"_s,
                    QJsonObject{{u"node_id"_s, *frameID},
                                {u"node_offset"_s, QJsonObject{{u"x"_s, point.x()}, {u"y"_s, point.y()}}}});
    }
    return body;
}

// Carries the outcome of a decode back from the worker thread, with one of the two members set. An
// exception leaving the worker by itself could arrive wrapped by QtConcurrent and lose its type.
struct DecodedFile
{
    std::optional<FigmaFile> file;
    std::exception_ptr error;
};

DecodedFile decodeFile(const QString &key, const QByteArray &body)
{
    try {
        return {FigmaAnswers::file(key, body), nullptr};
    } catch (...) {
        return {std::nullopt, std::current_exception()};
    }
}

// Paths under "/v1", made outside the coroutines: g++ 12 cannot keep a
// braced list in a coroutine frame.
QStringList mePath()
{
    return {u"me"_s};
}

QStringList filePath(const QString &key, const QString &below = {})
{
    // Gives files/<key>, or files/<key>/comments when `below` is "comments".
    QStringList path{u"files"_s, key};
    if (!below.isEmpty())
        path.append(below);
    return path;
}

QStringList imagesPath(const QString &key)
{
    return {u"images"_s, key};
}

// A key goes out as one path segment; "." and ".." would not stay one.
void checkKey(const QString &key)
{
    // Fails with the text of an unknown file before any request is sent.
    if (key.isEmpty() || key == u"."_s || key == u".."_s)
        throw FigmaError::ofStatus(404, false);
}

bool isWhoAmI(const QStringList &path)
{
    return path == mePath();
}

} // namespace

FigmaError FigmaError::unauthorized()
{
    return FigmaError(u"Figma ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s, true);
}

FigmaError FigmaError::ofStatus(int status, bool askingWhoAmI)
{
    // 401 means a refused token on every path. 403 means that only when asking for the account
    // itself; for a file it means no access to that file, so this test has to come before the
    // general 403 below.
    if (status == 401 || (status == 403 && askingWhoAmI))
        return unauthorized();
    if (status == 403) {
        return FigmaError(u"Tu cuenta de Figma no tiene acceso a este archivo, o al permiso le falta leer archivos o "
                          "escribir comentarios."_s);
    }
    if (status == 404)
        return FigmaError(u"Figma no encuentra ese archivo. Comprueba el enlace."_s);
    if (status == 429)
        return FigmaError(u"Figma ha pedido esperar un poco. Tavorn volverá a mirar más tarde."_s);
    return FigmaError(u"Figma ha respondido con un error (%1)."_s.arg(status));
}

// The HttpClient is shared because clients are copied, as into DesignState::loadImages(). The last
// owner may let go while the HttpClient is still handling an answer, so it is deleted later, from
// the event loop.
FigmaClient::FigmaClient(QString token, FigmaEndpoints endpoints)
    : m_token(std::move(token)),
      m_api(QueryString::appendingPath(endpoints.api, {u"v1"_s})),
      m_http(new HttpClient({.allowLoopbackHttp = endpoints.allowLoopbackHttp,
                             .redirects = HttpRules::Redirects::sameOrigin,
                             .idleTimeout = std::chrono::seconds(60),
                             .maxBytes = maxAnswerBytes}),
             [](HttpClient *http) { http->deleteLater(); })
{ }

QCoro::Task<QByteArray> FigmaClient::request(QStringList path, Query query, QByteArray method,
                                             std::optional<QJsonObject> body) const
{
    // Held by the coroutine itself, so the HttpClient survives even if this FigmaClient is
    // destroyed during the await. No member is used after that await.
    const std::shared_ptr<HttpClient> http = m_http;
    const bool askingWhoAmI = isWhoAmI(path);
    QNetworkRequest request(withSortedQuery(QueryString::appendingPath(m_api, path), std::move(query)));
    request.setTransferTimeout(60'000);
    request.setRawHeader("X-Figma-Token", m_token.toUtf8());
    QByteArray bytes;
    // The content type is set only when there is a body, so a plain GET goes out without one.
    if (body) {
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    }
    const HttpAnswer answer = co_await http->send(std::move(request), std::move(method), std::move(bytes));
    if (answer.status < 200 || answer.status > 299)
        throw FigmaError::ofStatus(answer.status, askingWhoAmI);
    co_return answer.body;
}

QCoro::Task<QString> FigmaClient::me() const
{
    co_return FigmaAnswers::me(co_await request(mePath()));
}

QCoro::Task<FigmaFile> FigmaClient::file(QString key) const
{
    // This throws inside the coroutine, so the caller sees it at co_await and not at the call.
    // DesignState::loadDesign() relies on that: it makes its calls outside its try blocks.
    checkKey(key);
    const QByteArray body = co_await request(filePath(key), oneQuery(u"depth"_s, u"3"_s));
    // Parsing tens of megabytes would hold up the calling thread, so it runs on a worker; the
    // error, if any, is rethrown back here.
    DecodedFile decoded = co_await QtConcurrent::run(decodeFile, key, body);
    if (decoded.error)
        std::rethrow_exception(decoded.error);
    co_return std::move(*decoded.file);
}

QCoro::Task<QHash<QString, QUrl>> FigmaClient::images(QString key, QStringList ids, double scale) const
{
    // Without ids there is nothing to ask, so the answer is an empty map and no request.
    if (ids.isEmpty())
        co_return QHash<QString, QUrl>();
    checkKey(key);
    co_return FigmaAnswers::images(co_await request(imagesPath(key), imagesQuery(ids, scale)));
}

QCoro::Task<QList<FigmaComment>> FigmaClient::comments(QString key) const
{
    checkKey(key);
    co_return FigmaAnswers::comments(co_await request(filePath(key, u"comments"_s)));
}

QCoro::Task<FigmaComment> FigmaClient::comment(QString key, QString message, std::optional<QString> frameID,
                                               std::optional<Point> offset, std::optional<QString> replyTo) const
{
    checkKey(key);
    const QJsonObject body = commentBody(message, frameID, offset, replyTo);
    // Figma answers with the comment as it stored it, which is what postComment() adds to its
    // list.
    const QByteArray answer = co_await request(filePath(key, u"comments"_s), Query(), "POST", body);
    co_return FigmaComment::fromJson(Json::parseObject(answer));
}

QCoro::Task<std::optional<FigmaVersion>> FigmaClient::lastVersion(QString key) const
{
    checkKey(key);
    co_return FigmaAnswers::firstVersion(
        co_await request(filePath(key, u"versions"_s), oneQuery(u"page_size"_s, u"1"_s)));
}

std::optional<QString> FigmaClient::fileKey(const QString &text, const FigmaEndpoints &endpoints)
{
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString host = url.host().toLower();
    const QString domain = endpoints.webDomain();
    // The dot before the domain lets subdomains through but not another host whose name merely
    // ends in the same letters.
    if (url.isValid() && !host.isEmpty() && (host == domain || host.endsWith(u'.' + domain))) {
        const QStringList parts = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
        static const QStringList markers{u"file"_s, u"design"_s, u"proto"_s, u"board"_s};
        const auto marker
            = std::find_if(parts.cbegin(), parts.cend(), [](const QString &part) { return markers.contains(part); });
        // The key is the part after the first marker: /design/AbC123/Home gives "AbC123". A link
        // that ends at the marker, or has none, gives nothing and is not tried as a bare key.
        if (marker != parts.cend() && marker + 1 != parts.cend())
            return *(marker + 1);
        return std::nullopt;
    }
    // Anything else must be a bare key of 10 to 64 letters and digits; links to other hosts fail
    // here on their ":" and "/".
    static const QRegularExpression bareKey(u"\\A[A-Za-z0-9]{10,64}\\z"_s);
    if (bareKey.match(trimmed).hasMatch())
        return trimmed;
    return std::nullopt;
}

QUrl FigmaClient::fileURL(const QString &key, const std::optional<QString> &frameID, const FigmaEndpoints &endpoints)
{
    QUrl url = QueryString::appendingPath(endpoints.web, {u"design"_s, key});
    // Links write node ids with a dash, so frame "12:34" goes out as node-id=12-34.
    if (frameID)
        url = withSortedQuery(url, oneQuery(u"node-id"_s, QString(*frameID).replace(u':', u'-')));
    return url;
}

} // namespace tavorn
