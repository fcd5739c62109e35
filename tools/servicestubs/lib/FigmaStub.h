#pragma once

#include "StubService.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// Figma's REST API as Tavorn uses it (GET /v1/me, /v1/files/<key>,
// /v1/images/<key>, /v1/files/<key>/comments and /versions, POST
// /v1/files/<key>/comments), from a fixture a test loads (or
// tavorn-services from <data>/figma.json):
//
//   {"tokens": {"figd_ana": {"handle": "ana",
//                            "scopes": ["files:read", "file_comments:write"]}},
//    "files": {"AbC123defG": {"name": "Pantallas", "lastModified": "2024-05-01T10:00:00Z",
//                             "version": "987", "document": {…},
//                             "comments": […], "versions": […],
//                             "images": {"1:2": null, "3:4": "expired", "5:6": "html"}}},
//    "answers": {"/v1/files/AbC123defG": {"status": 500}}}
//
// X-Figma-Token must be a registered token (else 403 {"status":403,"err":
// "Invalid token"}, as Figma answers), holding the request's scope
// ("files:read" to read, "file_comments:write" to post; a token without
// "scopes" holds both). An unknown file answers 404. Posted comments are kept
// and listed after the fixture's. Every frame id asked for an image gets an
// address on this server, /_images/<key>/<version>/<id>.png, served without a
// token as a small PNG; an id listed as null is left unrendered, "expired"
// answers 403 with an XML error, "html" answers 200 with an HTML page.
// setStatuses() scripts the statuses of one path's next requests.
class FigmaStub final : public StubService
{
public:
    static inline const QString serviceName = u"figma"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture);
    const QJsonObject &fixture() const { return m_fixture; }
    void addToken(const QString &token, const QString &handle,
                  const QStringList &scopes = {u"files:read"_s, u"file_comments:write"_s});
    void setFile(const QString &key, const QJsonObject &file);
    // The next requests of this path answer these statuses in turn with
    // Figma's error body; 0 lets one through to its normal answer.
    void setStatuses(const QString &path, QList<int> statuses);
    // The comments posted to a file since the fixture was set.
    QJsonArray posted(const QString &key) const { return m_posted.value(key); }

    // The PNG every frame image is.
    static QByteArray framePNG();

private:
    HttpResponse api(const HttpRequest &request, const QJsonObject &account);
    HttpResponse image(const QStringList &parts) const;
    HttpResponse postComment(const QString &key, const HttpRequest &request, const QJsonObject &account);
    HttpResponse images(const QString &key, const QJsonObject &file, const HttpRequest &request) const;

    // The body of a file's answer.
    QByteArray fileAnswer(const QString &key, const QJsonObject &file);

    QJsonObject m_fixture;
    // The file answers written so far, by key: a large file is written once,
    // as a server would keep it, not on every request.
    QHash<QString, QByteArray> m_fileAnswers;
    QHash<QString, QJsonArray> m_posted;
    QHash<QString, QList<int>> m_statuses;
    int m_nextComment = 1;
};

} // namespace tavorn::servicestubs
