#pragma once

#include "design/FigmaEndpoints.h"
#include "design/FigmaRecords.h"
#include "services/clients/ServiceHttp.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace tavorn {

class HttpClient;

// A Spanish sentence, or Figma's refusal of the token (isUnauthorized()).
class FigmaError : public ServiceClientError
{
public:
    explicit FigmaError(QString text) : ServiceClientError(std::move(text), false) { }
    static FigmaError unauthorized();
    // The error of an HTTP status outside 200 to 299; a 403 refuses the
    // token only when asked who it is (elsewhere it is a missing access).
    static FigmaError ofStatus(int status, bool askingWhoAmI);

private:
    using ServiceClientError::ServiceClientError;
};

// Figma's REST API with the user's personal access token: who it is, a file
// with its frames, frame renderings, comments, posting one, the newest
// version. One request per call (none for images of no frame), queries
// sorted by name, X-Figma-Token alone (Content-Type only with a body), no
// retry. Statuses become FigmaError; transport and decoding failures pass
// as they come. Every call reads the client before its first suspension, so
// a temporary client may be awaited.
class FigmaClient
{
public:
    using Point = QPointF;

    FigmaClient(QString token, FigmaEndpoints endpoints);

    QCoro::Task<QString> me() const;
    // Depth 3; the answer is decoded on another thread.
    QCoro::Task<FigmaFile> file(QString key) const;
    // Frame id to the address of its PNG; ids Figma could not render are
    // absent.
    QCoro::Task<QHash<QString, QUrl>> images(QString key, QStringList ids, double scale = 1) const;
    QCoro::Task<QList<FigmaComment>> comments(QString key) const;
    // A reply carries the parent alone; else a frame's comment is pinned at
    // the point (16, 16 without one); else it is on the whole file.
    QCoro::Task<FigmaComment> comment(QString key, QString message, std::optional<QString> frameID,
                                      std::optional<Point> offset, std::optional<QString> replyTo) const;
    QCoro::Task<std::optional<FigmaVersion>> lastVersion(QString key) const;

    // The key of a pasted Figma link (…/file|design|proto|board/<key>/…) or of
    // a bare key of 10 to 64 letters and digits; nothing otherwise.
    static std::optional<QString> fileKey(const QString &text, const FigmaEndpoints &endpoints = {});
    // The file on the web site, at the frame when one is given.
    static QUrl fileURL(const QString &key, const std::optional<QString> &frameID = std::nullopt,
                        const FigmaEndpoints &endpoints = {});

private:
    using Query = QList<std::pair<QString, QString>>;
    QCoro::Task<QByteArray> request(QStringList path, Query query = {}, QByteArray method = "GET",
                                    std::optional<QJsonObject> body = std::nullopt) const;

    QString m_token;
    QUrl m_api;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace tavorn
