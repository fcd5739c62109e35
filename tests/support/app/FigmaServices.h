#pragma once

#include "FigmaStub.h"
#include "ServiceStubs.h"
#include "design/FigmaEndpoints.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// Figma played by tavorn-services on loopback, with one accepted token, and
// the pieces of the files tests give it.
struct FigmaServices
{
    static inline const QString token = u"figd_ana"_s;

    servicestubs::ServiceStubs stubs;

    FigmaServices()
    {
        if (!stubs.start())
            qFatal("tavorn-services could not listen on loopback");
        figma().addToken(token, u"ana"_s);
    }

    servicestubs::FigmaStub &figma() { return stubs.stub<servicestubs::FigmaStub>(); }

    FigmaEndpoints endpoints() const
    {
        FigmaEndpoints endpoints;
        endpoints.api = stubs.baseUrl(servicestubs::FigmaStub::serviceName);
        endpoints.allowLoopbackHttp = true;
        return endpoints;
    }

    QList<servicestubs::StubRequest> requests(const QString &method, const QString &path) const
    {
        return stubs.requestLog().matching(servicestubs::FigmaStub::serviceName, method, path);
    }

    static QJsonObject node(const QString &id, const QString &type, const QJsonArray &children = {},
                            const QString &name = {})
    {
        QJsonObject node{{u"id"_s, id}, {u"name"_s, name.isEmpty() ? u"Nodo "_s + id : name}, {u"type"_s, type}};
        if (!children.isEmpty())
            node.insert(u"children"_s, children);
        return node;
    }

    static QJsonObject frame(const QString &id, const QString &name = {}, double width = 390, double height = 844)
    {
        QJsonObject frame = node(id, u"FRAME"_s, {}, name);
        frame.insert(u"absoluteBoundingBox"_s,
                     QJsonObject{{u"x"_s, 0}, {u"y"_s, 0}, {u"width"_s, width}, {u"height"_s, height}});
        return frame;
    }

    static QJsonObject document(const QJsonArray &pages) { return node(u"0:0"_s, u"DOCUMENT"_s, pages); }

    // A file of one page holding `frames` frames with ids 1:1, 1:2, …
    static QJsonObject file(int frames, const QString &version = u"987"_s,
                            const QString &lastModified = u"2024-05-01T10:00:00Z"_s)
    {
        QJsonArray list;
        for (int i = 1; i <= frames; ++i)
            list.append(frame(u"1:%1"_s.arg(i), u"Pantalla %1"_s.arg(i)));
        return fileWith(QJsonArray{node(u"0:1"_s, u"CANVAS"_s, list, u"Página 1"_s)}, version, lastModified);
    }

    static QJsonObject fileWith(const QJsonArray &pages, const QString &version = u"987"_s,
                                const QString &lastModified = u"2024-05-01T10:00:00Z"_s)
    {
        return {{u"name"_s, u"Pantallas"_s},
                {u"lastModified"_s, lastModified},
                {u"version"_s, version},
                {u"document"_s, document(pages)}};
    }

    static QJsonObject comment(const QString &id, const QString &createdAt, const QString &frameID = {},
                               const QString &parentID = {}, bool resolved = false)
    {
        QJsonObject comment{{u"id"_s, id},
                            {u"message"_s, u"Comentario "_s + id},
                            {u"user"_s, QJsonObject{{u"handle"_s, u"luis"_s}}},
                            {u"created_at"_s, createdAt},
                            {u"resolved_at"_s, resolved ? QJsonValue(createdAt) : QJsonValue()},
                            {u"parent_id"_s, parentID}};
        if (!frameID.isEmpty()) {
            comment.insert(
                u"client_meta"_s,
                QJsonObject{{u"node_id"_s, frameID}, {u"node_offset"_s, QJsonObject{{u"x"_s, 10}, {u"y"_s, 20}}}});
        }
        return comment;
    }
};

} // namespace tavorn::test
