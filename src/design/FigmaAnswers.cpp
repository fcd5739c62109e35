#include "design/FigmaAnswers.h"

#include "platform/Json.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QSet<QString> &frameTypes()
{
    static const QSet<QString> types{u"FRAME"_s, u"COMPONENT"_s, u"COMPONENT_SET"_s};
    return types;
}

// A node's children; none when the answer's depth ended above them.
QList<QJsonObject> childrenOf(const QJsonObject &node)
{
    return Json::valueOr<QList<QJsonObject>>(node, u"children"_s, {});
}

FigmaFrame frameOf(const QJsonObject &node)
{
    FigmaFrame frame{Json::required<QString>(node, u"id"_s), Json::required<QString>(node, u"name"_s), 0, 0};
    if (const auto box = Json::optional<QJsonObject>(node, u"absoluteBoundingBox"_s)) {
        frame.width = Json::required<double>(*box, u"width"_s);
        frame.height = Json::required<double>(*box, u"height"_s);
    }
    return frame;
}

void collectFrames(const QJsonObject &node, QList<FigmaFrame> &into)
{
    // Every node must read as a node, whatever its type.
    [[maybe_unused]] const QString id = Json::required<QString>(node, u"id"_s);
    [[maybe_unused]] const QString name = Json::required<QString>(node, u"name"_s);
    const QString type = Json::required<QString>(node, u"type"_s);
    if (type == u"SECTION"_s) {
        for (const QJsonObject &child : childrenOf(node))
            collectFrames(child, into);
    } else if (frameTypes().contains(type)) {
        into.append(frameOf(node));
    }
}

} // namespace

QString FigmaAnswers::me(const QByteArray &body)
{
    return Json::required<QString>(Json::parseObject(body), u"handle"_s);
}

FigmaFile FigmaAnswers::file(const QString &key, const QByteArray &body)
{
    const QJsonObject answer = Json::parseObject(body);
    FigmaFile file;
    file.key = key;
    file.name = Json::required<QString>(answer, u"name"_s);
    file.lastModified = FigmaDate::read(answer, u"lastModified"_s);
    file.version = Json::required<QString>(answer, u"version"_s);
    const QJsonObject document = Json::required<QJsonObject>(answer, u"document"_s);
    for (const QJsonObject &page : childrenOf(document)) {
        const QString type = Json::required<QString>(page, u"type"_s);
        FigmaPage read{Json::required<QString>(page, u"id"_s), Json::required<QString>(page, u"name"_s), {}};
        if (type != u"CANVAS"_s)
            continue;
        for (const QJsonObject &node : childrenOf(page))
            collectFrames(node, read.frames);
        if (!read.frames.isEmpty())
            file.pages.append(std::move(read));
    }
    return file;
}

QHash<QString, QUrl> FigmaAnswers::images(const QByteArray &body)
{
    const QJsonObject map = Json::required<QJsonObject>(Json::parseObject(body), u"images"_s);
    QHash<QString, QUrl> addresses;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const std::optional<QString> text = Json::optional<QString>(map, it.key());
        if (!text)
            continue;
        const QUrl url(*text, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty())
            addresses.insert(it.key(), url);
    }
    return addresses;
}

QList<FigmaComment> FigmaAnswers::comments(const QByteArray &body)
{
    QList<FigmaComment> comments;
    for (const QJsonObject &comment : Json::required<QList<QJsonObject>>(Json::parseObject(body), u"comments"_s))
        comments.append(FigmaComment::fromJson(comment));
    return comments;
}

std::optional<FigmaVersion> FigmaAnswers::firstVersion(const QByteArray &body)
{
    const QList<QJsonObject> versions = Json::required<QList<QJsonObject>>(Json::parseObject(body), u"versions"_s);
    if (versions.isEmpty())
        return std::nullopt;
    return FigmaVersion::fromJson(versions.first());
}

} // namespace tavorn
