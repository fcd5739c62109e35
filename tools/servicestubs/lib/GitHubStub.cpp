/*
 * Serves GitHub's device sign-in, REST reads and tarball downloads from one fixture. handle()
 * picks the branch: a forced answer, the sign-in and download paths, which need no token, or the
 * token check followed by api(), which finds the repository and leaves the rest of the path to
 * repoRoute(). Whatever the branch, the response comes back through handle() to receive its rate
 * limit header. Requests change a single piece of state, the queue of token answers, so sign-in
 * polls depend on their order while the other answers depend on the fixture alone.
 */
#include "GitHubStub.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

HttpResponse notFound()
{
    return HttpResponse::json(404, QJsonObject{{u"message"_s, u"Not Found"_s}});
}

// Turns a fixture's {"status", "body", "headers"} into a response. Without a numeric status it is
// 200, and a body that is neither object nor array is left out. Header values must be JSON
// strings: 42 would be sent as an empty value, "42" as written.
HttpResponse fromSpec(const QJsonObject &spec)
{
    HttpResponse response;
    response.status = spec.value(u"status"_s).toInt(200);
    const QJsonValue body = spec.value(u"body"_s);
    if (body.isObject())
        response.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        response.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    response.withHeader("Content-Type", "application/json");
    const QJsonObject headers = spec.value(u"headers"_s).toObject();
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        response.withHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    return response;
}

// The README as GitHub sends it: base64 in lines of 60 characters.
QJsonObject readmeFile(const QString &text)
{
    const QByteArray encoded = text.toUtf8().toBase64();
    QByteArray lines;
    // 100 bytes of text become 136 base64 characters, sent as lines of 60, 60 and 16. The last
    // line also ends in a newline, so a client has to decode across line breaks.
    for (qsizetype at = 0; at < encoded.size(); at += 60)
        lines += encoded.mid(at, 60) + '\n';
    return {{u"content"_s, QString::fromLatin1(lines)}, {u"encoding"_s, u"base64"_s}};
}

// Takes the object by value, so the caller's repository keeps its keys.
QJsonObject withoutKeys(QJsonObject object, const QStringList &keys)
{
    for (const QString &key : keys)
        object.remove(key);
    return object;
}

} // namespace

void GitHubStub::setFixture(QJsonObject fixture)
{
    m_fixture = std::move(fixture);
    // Copied out because tokenAnswer() uses the entries up; setting a fixture starts the queue
    // again and leaves the list inside m_fixture whole.
    m_tokenAnswers = m_fixture.value(u"tokenAnswers"_s).toArray();
}

void GitHubStub::loadFrom(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"github.json"_s));
    // A missing file is normal and passes silently. One that can't be read, parsed or used as an
    // object is reported, and in both cases the current fixture stays.
    if (!file.exists())
        return;
    QJsonParseError error;
    const QJsonDocument document
        = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    if (!document.isObject()) {
        std::fprintf(stderr, "tavorn-services: %s no es un objeto JSON\n", qPrintable(file.fileName()));
        return;
    }
    setFixture(document.object());
}

HttpResponse GitHubStub::handle(const HttpRequest &request)
{
    HttpResponse response;
    // Matched by path alone, whatever the method, and ahead of the token check. An empty object
    // counts as no forced answer.
    const QJsonObject forced = m_fixture.value(u"answers"_s).toObject().value(request.path).toObject();
    if (!forced.isEmpty()) {
        response = fromSpec(forced);
    } else if (request.method == u"POST"_s && request.path == u"/login/device/code"_s) {
        response = HttpResponse::json(200, m_fixture.value(u"device"_s).toObject());
    } else if (request.method == u"POST"_s && request.path == u"/login/oauth/access_token"_s) {
        response = tokenAnswer();
    } else if (request.method == u"GET"_s && request.path.startsWith(u"/_codeload/"_s)) {
        // "/_codeload/" is 11 characters long, which leaves "owner/name".
        response = archive(request.path.mid(11));
    } else {
        const QByteArray authorization = request.header("authorization");
        const QString token = m_fixture.value(u"token"_s).toString();
        const bool withToken = authorization.startsWith("Bearer ");
        // Skips the 7 characters of "Bearer ". A fixture without a token accepts whichever one is
        // sent. A request with no bearer token passes as anonymous, and api() decides what it may
        // see.
        if (withToken && !token.isEmpty() && authorization.mid(7) != token.toUtf8())
            response = HttpResponse::json(401, QJsonObject{{u"message"_s, u"Bad credentials"_s}});
        else if (request.method != u"GET"_s)
            response = notFound();
        else
            response = api(request, withToken);
    }
    // Added after the branches so that errors carry it too. A count scripted in a forced or token
    // answer wins; names are compared without case, as HTTP header names are.
    const QByteArray remaining = QByteArray::number(m_fixture.value(u"rateLimitRemaining"_s).toInt(5000));
    const bool hasRemaining = std::any_of(response.headers.cbegin(), response.headers.cend(), [](const auto &header) {
        return header.first.compare("x-ratelimit-remaining", Qt::CaseInsensitive) == 0;
    });
    if (!hasRemaining)
        response.withHeader("x-ratelimit-remaining", remaining);
    return response;
}

// Each poll takes the next entry, so a fixture can list a pending answer followed by the one with
// the token. Once the list is used up, further polls get a 400.
HttpResponse GitHubStub::tokenAnswer()
{
    if (m_tokenAnswers.isEmpty())
        return HttpResponse::json(400, QJsonObject{{u"error"_s, u"no_more_answers"_s}});
    const QJsonObject next = m_tokenAnswers.takeAt(0).toObject();
    return fromSpec(next);
}

HttpResponse GitHubStub::archive(const QString &fullName) const
{
    // "tarball" is a path on disk. An unknown repository or one without a tarball gives an empty
    // file name, tested before opening.
    QFile file(findRepo(fullName).value(u"tarball"_s).toString());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return notFound();
    HttpResponse response;
    response.body = file.readAll();
    response.withHeader("Content-Type", "application/x-gzip");
    return response;
}

// Ignores case in the name, and the first match wins. An empty object stands for not found, which
// callers test with isEmpty() or by a missing value.
QJsonObject GitHubStub::findRepo(const QString &fullName) const
{
    for (const QJsonValue &repo : m_fixture.value(u"repos"_s).toArray()) {
        if (repo.toObject().value(u"full_name"_s).toString().compare(fullName, Qt::CaseInsensitive) == 0)
            return repo.toObject();
    }
    return {};
}

// Expects a token already checked by handle(); withToken says just that one was sent. Routes are
// compared as whole segment lists, so /user/repos doesn't match /user.
HttpResponse GitHubStub::api(const HttpRequest &request, bool withToken) const
{
    const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
    if (parts == QStringList{u"user"_s}) {
        if (!withToken)
            return HttpResponse::json(401, QJsonObject{{u"message"_s, u"Requires authentication"_s}});
        return HttpResponse::json(200, QJsonObject{{u"login"_s, m_fixture.value(u"login"_s).toString(u"octo"_s)}});
    }
    if (parts == QStringList{u"user"_s, u"repos"_s}) {
        if (!withToken)
            return HttpResponse::json(401, QJsonObject{{u"message"_s, u"Requires authentication"_s}});
        QJsonArray list;
        // Private repositories are listed as well, since a token is needed to get here. A missing
        // "private" goes out as false.
        for (const QJsonValue &repo : m_fixture.value(u"repos"_s).toArray()) {
            const QJsonObject object = repo.toObject();
            list.append(QJsonObject{{u"id"_s, object.value(u"id"_s)},
                                    {u"full_name"_s, object.value(u"full_name"_s)},
                                    {u"private"_s, object.value(u"private"_s).toBool()}});
        }
        return HttpResponse::json(200, QJsonDocument(list));
    }
    if (parts.size() < 3 || parts.first() != u"repos"_s)
        return notFound();
    const QJsonObject repo = findRepo(parts.at(1) + u'/' + parts.at(2));
    // A private repository without a token looks just like an unknown one, as on GitHub, so the
    // answer doesn't reveal that it exists.
    if (repo.isEmpty() || (repo.value(u"private"_s).toBool() && !withToken))
        return notFound();
    // Drops "repos", owner and name: /repos/octo/app/pulls/7 leaves [pulls, 7].
    return repoRoute(repo, parts.mid(3), request);
}

HttpResponse GitHubStub::repoRoute(const QJsonObject &repo, const QStringList &rest, const HttpRequest &request) const
{
    // A list missing from the fixture answers as an empty array, not a 404.
    const auto list
        = [&](const QString &key) { return HttpResponse::json(200, QJsonDocument(repo.value(key).toArray())); };
    if (rest.isEmpty()) {
        // These keys feed the sub-routes and are not part of a repository's own description; a new
        // sub-route's key belongs in this list too.
        QJsonObject info = withoutKeys(repo,
                                       {u"releases"_s, u"pulls"_s, u"commits"_s, u"languages"_s, u"readme"_s,
                                        u"compare"_s, u"checks"_s, u"tarball"_s});
        if (!info.contains(u"html_url"_s))
            info.insert(u"html_url"_s, u"https://github.com/"_s + repo.value(u"full_name"_s).toString());
        return HttpResponse::json(200, info);
    }
    const QString what = rest.first();
    if (rest.size() == 1 && (what == u"releases"_s || what == u"commits"_s))
        return list(what);
    if (rest.size() == 1 && what == u"tarball"_s) {
        // Like GitHub: a redirect to the download host, which wants no token.
        HttpResponse response;
        response.status = 302;
        // A path without a host, so the client stays on this server. It comes back to handle() as
        // /_codeload/owner/name, without the /github prefix.
        response.withHeader("Location", "/github/_codeload/" + repo.value(u"full_name"_s).toString().toUtf8());
        return response;
    }
    if (rest.size() == 1 && what == u"languages"_s)
        return HttpResponse::json(200, repo.value(u"languages"_s).toObject());
    if (rest.size() == 1 && what == u"readme"_s) {
        // Tells a missing README from an empty one: "" still answers 200 with empty content.
        if (!repo.value(u"readme"_s).isString())
            return notFound();
        return HttpResponse::json(200, readmeFile(repo.value(u"readme"_s).toString()));
    }
    if (what == u"pulls"_s && rest.size() == 1) {
        // Without a state the filter is "open", GitHub's default, and a pull that names no state
        // counts as open as well.
        const QString state = request.queryValue(u"state"_s).isNull() ? u"open"_s : request.queryValue(u"state"_s);
        QJsonArray pulls;
        for (const QJsonValue &pull : repo.value(u"pulls"_s).toArray()) {
            if (pull.toObject().value(u"state"_s).toString(u"open"_s) == state || state == u"all"_s)
                pulls.append(pull);
        }
        return HttpResponse::json(200, QJsonDocument(pulls));
    }
    if (what == u"pulls"_s && rest.size() == 2) {
        for (const QJsonValue &pull : repo.value(u"pulls"_s).toArray()) {
            // Compared as text, so /pulls/07 doesn't find number 7.
            if (QString::number(pull.toObject().value(u"number"_s).toInteger()) == rest.at(1))
                return HttpResponse::json(200, pull.toObject());
        }
        return notFound();
    }
    if (what == u"compare"_s && rest.size() >= 2) {
        // Branch names may hold slashes: compare/main...feat/x arrives as [main...feat, x] and is
        // joined again to match the fixture's key "main...feat/x".
        const QString range = rest.mid(1).join(u'/');
        const QJsonValue messages = repo.value(u"compare"_s).toObject().value(range);
        // An empty array is a known range without commits and answers 200; a range not listed
        // gives 404.
        if (!messages.isArray())
            return notFound();
        QJsonArray commits;
        for (const QJsonValue &message : messages.toArray())
            commits.append(QJsonObject{{u"commit"_s, QJsonObject{{u"message"_s, message}}}});
        return HttpResponse::json(200, QJsonObject{{u"commits"_s, commits}});
    }
    if (what == u"commits"_s && rest.size() == 3 && rest.at(2) == u"check-runs"_s) {
        // A ref without an entry answers 200 with a count of 0, as for a commit on which no checks
        // ran.
        const QJsonArray runs = repo.value(u"checks"_s).toObject().value(rest.at(1)).toArray();
        return HttpResponse::json(200, QJsonObject{{u"total_count"_s, runs.size()}, {u"check_runs"_s, runs}});
    }
    return notFound();
}

} // namespace tavorn::servicestubs
