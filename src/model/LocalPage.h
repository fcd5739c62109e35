#pragma once

#include "model/PageKind.h"
#include "model/PageStatus.h"
#include "model/PageSummary.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

struct ServerPage;

// The editable copy of a page in the per-user cache, one file each, with the
// bookkeeping of local-first editing. Equal only when every field is equal,
// bookkeeping included: the store writes a page only when it changed.
struct LocalPage
{
    QUuid id;
    QUuid productID;
    std::optional<QUuid> parentID;
    QString title;
    QString slug; // may be empty locally
    QString content;
    PageKind kind;
    PageStatus status;
    bool isPublic = false;
    double position = 0;
    QDateTime editedAt;
    // The backend's `edited_at` text of the last copy received or accepted,
    // exactly as sent.
    std::optional<QString> serverEditedAt;
    // Local changes the backend has not accepted yet.
    bool dirty = false;
    // 1 for a page created here, 0 for a fresh backend copy, +1 per edit.
    int revision = 0;
    std::optional<int> number;
    std::optional<QString> area;
    QList<QUuid> related;
    // The AI agent that wrote the current text; cleared by a local edit.
    std::optional<QString> writtenBy;

    bool operator==(const LocalPage &) const = default;

    // A page created on this machine: dirty, revision 1, titled with the
    // kind's new title or "Sin título". A status the kind does not allow
    // gives its initial status; no id gives a new random one.
    static LocalPage newIn(const QUuid &productID, const std::optional<QUuid> &parentID, PageKind kind, double position,
                           std::optional<PageStatus> status, const std::optional<QUuid> &id, const QDateTime &now);

    // The clean local copy of a backend row. An `edited_at` that does not
    // parse gives `now` as the edit time and is still kept as sent.
    static LocalPage fromServer(const ServerPage &row, const QDateTime &now);

    // The cache file's JSON; throws Json::DecodeError. A missing kind gives
    // doc, a missing status the kind's initial one; the status is then
    // normalized for the kind.
    [[nodiscard]] static LocalPage fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // Every shared field; an empty slug is made from the title.
    PageSummary summary() const;
};

} // namespace tavorn
