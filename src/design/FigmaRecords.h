#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace tavorn {

// What Tavorn reads of a Figma file: its frames by page, its comments with
// their pins and its newest version. Dates come from Figma's ISO 8601 texts.

// A top-level frame, component or component set of a page (inside sections
// too). Its size is the node's bounding box, 0 × 0 without one.
struct FigmaFrame
{
    QString id; // Figma's node id, "12:34"
    QString name;
    double width = 0;
    double height = 0;

    friend bool operator==(const FigmaFrame &, const FigmaFrame &) = default;
};

size_t qHash(const FigmaFrame &frame, size_t seed = 0) noexcept;

struct FigmaPage
{
    QString id;
    QString name;
    QList<FigmaFrame> frames;

    friend bool operator==(const FigmaPage &, const FigmaPage &) = default;
};

// A file as read with its key: only the pages that hold a frame, in
// document order.
struct FigmaFile
{
    QString key;
    QString name;
    QDateTime lastModified;
    QString version;
    QList<FigmaPage> pages;

    // Every page's frames, page after page.
    QList<FigmaFrame> frames() const;

    friend bool operator==(const FigmaFile &, const FigmaFile &) = default;
};

struct FigmaComment
{
    struct User
    {
        QString handle;
        friend bool operator==(const User &, const User &) = default;
    };
    struct Point
    {
        double x = 0;
        double y = 0;
        friend bool operator==(const Point &, const Point &) = default;
    };
    // Where a comment is pinned: a node and the offset inside it. A comment
    // placed by plain canvas coordinates has a meta with neither.
    struct Meta
    {
        std::optional<QString> nodeID;
        std::optional<Point> nodeOffset;
        friend bool operator==(const Meta &, const Meta &) = default;
    };

    QString id;
    QString message;
    User user;
    QDateTime createdAt;
    std::optional<QDateTime> resolvedAt;
    // The comment this one answers; none for the start of a thread.
    std::optional<QString> parentID;
    std::optional<Meta> clientMeta;

    // The node the comment is pinned to; none for a comment on the file.
    std::optional<QString> frameID() const;
    std::optional<QPointF> offset() const;
    bool isResolved() const { return resolvedAt.has_value(); }

    // Figma's snake-case keys. A missing or wrong required member throws
    // Json::DecodeError; a malformed "client_meta" only leaves the meta out.
    [[nodiscard]] static FigmaComment fromJson(const QJsonObject &object);

    friend bool operator==(const FigmaComment &, const FigmaComment &) = default;
};

struct FigmaVersion
{
    QDateTime createdAt;
    // The handle of who saved it, when Figma says.
    std::optional<QString> user;

    [[nodiscard]] static FigmaVersion fromJson(const QJsonObject &object);

    friend bool operator==(const FigmaVersion &, const FigmaVersion &) = default;
};

namespace FigmaDate {
// "2024-05-01T10:20:30.123Z" or "2024-05-01T10:20:30Z" (or an offset);
// anything else throws Json::DecodeError carrying the text.
[[nodiscard]] QDateTime read(const QJsonObject &object, const QString &key);
} // namespace FigmaDate

} // namespace tavorn
