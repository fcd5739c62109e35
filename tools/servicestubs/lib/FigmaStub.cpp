/*
 * Plays the Figma API and its image host over one fixture, plus state that builds up while it
 * runs: posted comments, scripted statuses and file bodies already serialised. handle() serves
 * image addresses first, then tries scripted statuses, forced answers, the token and its scope,
 * and hands what passes to api() for routing. images() and image() are two halves of one exchange:
 * the first writes addresses whose path the second takes apart again. Setting a fixture drops the
 * state built on the previous one.
 */
#include "FigmaStub.h"

#include "StubFixture.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

HttpResponse figmaError(int status, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{u"status"_s, status}, {u"err"_s, message}});
}

// The method alone decides: whatever is not a POST counts as reading.
QString scopeOf(const HttpRequest &request)
{
    return request.method == u"POST"_s ? u"file_comments:write"_s : u"files:read"_s;
}

bool holdsScope(const QJsonObject &account, const QString &scope)
{
    // A missing list and an empty one differ: without "scopes" the token may do everything, with
    // [] nothing.
    if (!account.contains(u"scopes"_s))
        return true;
    return account.value(u"scopes"_s).toArray().contains(QJsonValue(scope));
}

// A count beyond the end gives the whole list; 2 out of 5 gives the entries at 0 and 1.
QJsonArray firstOf(const QJsonArray &list, int count)
{
    QJsonArray first;
    for (qsizetype i = 0; i < list.size() && i < count; ++i)
        first.append(list.at(i));
    return first;
}

} // namespace

void FigmaStub::loadFrom(const QString &dataDir)
{
    // Goes through setFixture(), so a file that opens also clears posted comments and scripted
    // statuses; one that doesn't open changes nothing.
    QFile file(QDir(dataDir).filePath(u"figma.json"_s));
    if (file.open(QIODevice::ReadOnly))
        setFixture(QJsonDocument::fromJson(file.readAll()).object());
}

void FigmaStub::setFixture(QJsonObject fixture)
{
    m_fixture = std::move(fixture);
    // These are keyed by file key or path and would carry over to a new fixture using the same
    // ones. m_nextComment runs on, so ids don't start again at posted-1.
    m_fileAnswers.clear();
    m_posted.clear();
    m_statuses.clear();
}

void FigmaStub::addToken(const QString &token, const QString &handle, const QStringList &scopes)
{
    // value() gives a copy of the nested object, so the changed copy has to be inserted back.
    // Adding a known token replaces its account.
    QJsonObject tokens = m_fixture.value(u"tokens"_s).toObject();
    tokens.insert(token, QJsonObject{{u"handle"_s, handle}, {u"scopes"_s, QJsonArray::fromStringList(scopes)}});
    m_fixture.insert(u"tokens"_s, tokens);
}

void FigmaStub::setFile(const QString &key, const QJsonObject &file)
{
    QJsonObject files = m_fixture.value(u"files"_s).toObject();
    files.insert(key, file);
    m_fixture.insert(u"files"_s, files);
    // The old body must go first, because fileAnswer() returns a kept one without looking at the
    // file. The call after it serialises the new file now rather than during the first request.
    m_fileAnswers.remove(key);
    fileAnswer(key, file);
}

QByteArray FigmaStub::fileAnswer(const QString &key, const QJsonObject &file)
{
    // The key alone decides a hit and `file` is then ignored, so code that changes a file in
    // m_fixture must also remove its entry here.
    if (const auto kept = m_fileAnswers.constFind(key); kept != m_fileAnswers.cend())
        return *kept;
    // Comments, versions and image modes stay out of this body, as they have routes of their own.
    const QJsonObject answer{{u"name"_s, file.value(u"name"_s)},
                             {u"lastModified"_s, file.value(u"lastModified"_s)},
                             {u"version"_s, file.value(u"version"_s)},
                             {u"role"_s, u"owner"_s},
                             {u"document"_s, file.value(u"document"_s)}};
    return *m_fileAnswers.insert(key, QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

void FigmaStub::setStatuses(const QString &path, QList<int> statuses)
{
    // Replaces whatever was left of an earlier script for the path, which must be spelled as
    // request.path has it.
    m_statuses.insert(path, std::move(statuses));
}

QByteArray FigmaStub::framePNG()
{
    // Encoded on the first call and shared afterwards, so callers can compare a served image with
    // these bytes. The format is named because a buffer has no file suffix to tell it from.
    static const QByteArray png = [] {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(0x3366cc);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

HttpResponse FigmaStub::handle(const HttpRequest &request)
{
    const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
    // The rendered images live on another host in Figma, reached without a token.
    if (parts.value(0) == u"_images"_s)
        return image(parts);
    auto scripted = m_statuses.find(request.path);
    if (scripted != m_statuses.end() && !scripted->isEmpty()) {
        // Taken off before it is used, so the script moves on with each request that gets here,
        // even one whose token would be refused. With {429, 0, 500} the first request is limited,
        // the second goes on to the checks below, the third fails, and later ones are answered
        // normally.
        const int status = scripted->takeFirst();
        if (status != 0)
            return figmaError(status, status == 429 ? u"Rate limit exceeded"_s : u"Scripted failure"_s);
    }
    if (const auto answer = StubFixture::forced(m_fixture, request))
        return *answer;
    const QString token = QString::fromUtf8(request.header("x-figma-token"));
    const QJsonObject tokens = m_fixture.value(u"tokens"_s).toObject();
    if (token.isEmpty() || !tokens.contains(token))
        return figmaError(403, u"Invalid token"_s);
    const QJsonObject account = tokens.value(token).toObject();
    // An unknown token and a missing scope both give 403; the message is what tells them apart.
    if (!holdsScope(account, scopeOf(request)))
        return figmaError(403, u"Invalid scope(s): this endpoint requires the %1 scope"_s.arg(scopeOf(request)));
    return api(request, account);
}

// Routes by path segments: /v1/files/K/comments becomes [v1, files, K, comments], so the key is at
// index 2 and the number of segments separates a file from its sub-resources. The caller has
// already checked token and scope.
HttpResponse FigmaStub::api(const HttpRequest &request, const QJsonObject &account)
{
    const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
    if (parts.value(0) != u"v1"_s)
        return figmaError(404, u"Not found"_s);
    if (parts.size() == 2 && parts[1] == u"me"_s && request.method == u"GET"_s) {
        return HttpResponse::json(200,
                                  QJsonObject{{u"id"_s, u"1"_s},
                                              {u"handle"_s, account.value(u"handle"_s)},
                                              {u"email"_s, account.value(u"handle"_s).toString() + u"@x.com"_s}});
    }
    // Guards the plain indexing of parts[1] and parts[2] below.
    if (parts.size() < 3)
        return figmaError(404, u"Not found"_s);
    const QString key = parts[2];
    // Looked up before the route is known, so an unknown key gives 404 whichever resource is asked
    // for.
    const QJsonValue fileValue = m_fixture.value(u"files"_s).toObject().value(key);
    if (!fileValue.isObject())
        return figmaError(404, u"Not found"_s);
    const QJsonObject file = fileValue.toObject();
    if (parts[1] == u"images"_s && parts.size() == 3 && request.method == u"GET"_s)
        return images(key, file, request);
    if (parts[1] != u"files"_s)
        return figmaError(404, u"Not found"_s);
    if (parts.size() == 3 && request.method == u"GET"_s) {
        HttpResponse response = HttpResponse::empty(200);
        // Puts the kept bytes in directly, sparing a large document another serialisation; the
        // content type must then be set by hand.
        response.body = fileAnswer(key, file);
        return response.withHeader("Content-Type", "application/json; charset=utf-8");
    }
    if (parts.size() == 4 && parts[3] == u"comments"_s) {
        if (request.method == u"POST"_s)
            return postComment(key, request, account);
        // A copy, so posted comments are added to the answer and not to the fixture.
        QJsonArray comments = file.value(u"comments"_s).toArray();
        for (const QJsonValue &posted : m_posted.value(key))
            comments.append(posted);
        return HttpResponse::json(200, QJsonObject{{u"comments"_s, comments}});
    }
    if (parts.size() == 4 && parts[3] == u"versions"_s && request.method == u"GET"_s) {
        // A page_size that is absent or not a number reads as 0, which means the full list.
        const int pageSize = request.queryValue(u"page_size"_s).toInt();
        const QJsonArray versions = file.value(u"versions"_s).toArray();
        return HttpResponse::json(200,
                                  QJsonObject{{u"versions"_s, pageSize > 0 ? firstOf(versions, pageSize) : versions}});
    }
    return figmaError(404, u"Not found"_s);
}

HttpResponse FigmaStub::images(const QString &key, const QJsonObject &file, const HttpRequest &request) const
{
    if (request.queryValue(u"format"_s) != u"png"_s)
        return figmaError(400, u"Unsupported format"_s);
    const QJsonObject modes = file.value(u"images"_s).toObject();
    // Built from the request's Host header, so the address leads back to whatever host and port
    // the client used. The /figma prefix is not part of the path handle() matches, which starts at
    // /_images.
    const QString base = u"http://"_s + QString::fromLatin1(request.header("host")) + u"/figma/_images/"_s;
    QJsonObject answer;
    for (const QString &id : request.queryValue(u"ids"_s).split(u',', Qt::SkipEmptyParts)) {
        // Null must be listed explicitly; an id the fixture doesn't mention gets an address like
        // the rest.
        if (modes.contains(id) && modes.value(id).isNull()) {
            answer.insert(id, QJsonValue::Null);
            continue;
        }
        // Key K, version 987 and id 5:6 give K/987/5%3A6.png: slashes are kept as separators, the
        // colon is encoded.
        const QString path = QStringList{key, file.value(u"version"_s).toString(), id + u".png"_s}.join(u'/');
        answer.insert(id, base + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")));
    }
    return HttpResponse::json(200, QJsonObject{{u"err"_s, QJsonValue::Null}, {u"images"_s, answer}});
}

// Reverses the path images() builds: [_images, K, 987, 3:4.png] gives file K and, without the four
// characters of ".png", id 3:4. The version segment is not compared. An unknown file or unlisted
// id reads as an empty mode and gets the normal PNG.
HttpResponse FigmaStub::image(const QStringList &parts) const
{
    if (parts.size() != 4 || !parts[3].endsWith(u".png"_s))
        return HttpResponse::empty(404);
    const QJsonObject file = m_fixture.value(u"files"_s).toObject().value(parts[1]).toObject();
    const QString id = parts[3].chopped(4);
    const QString mode = file.value(u"images"_s).toObject().value(id).toString();
    if (mode == u"expired"_s) {
        HttpResponse response;
        response.status = 403;
        response.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>AccessDenied</Code>"
                        "<Message>Request has expired</Message></Error>";
        return response.withHeader("Content-Type", "application/xml");
    }
    HttpResponse response;
    if (mode == u"html"_s) {
        response.body = "<!DOCTYPE html><html><body>Not an image</body></html>";
        return response.withHeader("Content-Type", "text/html");
    }
    response.body = framePNG();
    return response.withHeader("Content-Type", "image/png");
}

HttpResponse FigmaStub::postComment(const QString &key, const HttpRequest &request, const QJsonObject &account)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Tests the type, so an empty string passes and a number doesn't.
    if (!body.value(u"message"_s).isString())
        return figmaError(400, u"message is required"_s);
    // A reply names its parent in comment_id, which comes back as parent_id; a top-level comment
    // gets an empty string there.
    QJsonObject comment{{u"id"_s, u"posted-%1"_s.arg(m_nextComment++)},
                        {u"file_key"_s, key},
                        {u"message"_s, body.value(u"message"_s)},
                        {u"user"_s, QJsonObject{{u"handle"_s, account.value(u"handle"_s)}}},
                        {u"created_at"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                        {u"resolved_at"_s, QJsonValue::Null},
                        {u"parent_id"_s, body.value(u"comment_id"_s).toString()},
                        {u"client_meta"_s, body.value(u"client_meta"_s)}};
    // An absent key reads as undefined, which a QJsonObject doesn't store; null keeps the field in
    // the answer.
    if (!body.contains(u"client_meta"_s))
        comment.insert(u"client_meta"_s, QJsonValue::Null);
    // operator[] creates the file's list on its first comment, and the reference makes the append
    // reach the stored list.
    QJsonArray &posted = m_posted[key];
    posted.append(comment);
    return HttpResponse::json(200, comment);
}

} // namespace tavorn::servicestubs
