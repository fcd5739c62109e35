#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace tavorn {

// A comment of the AI product manager on one sentence of a page: one row of
// the backend table pm_comments, written by the AI through its MCP tools.
struct PMComment
{
    QUuid id;
    QUuid pageID;
    // The exact sentence of the page the comment refers to.
    QString quote;
    QString body;
    // The backend's creation time as received; never parsed.
    QString createdAt;

    // Throws Json::DecodeError when any of the five keys is missing or null.
    [[nodiscard]] static PMComment fromJson(const QJsonObject &row);

    friend bool operator==(const PMComment &, const PMComment &) = default;
};

size_t qHash(const PMComment &comment, size_t seed = 0);

} // namespace tavorn
