#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// An insight of the AI product manager about a product: one row of the
// backend table pm_insights, written by the AI through its MCP tools. The
// application only reads it and closes it.
struct PMInsight
{
    QUuid id;
    QUuid productID;
    // "urgent", "review" or "idea"; any other text is kept as it arrives.
    QString kind;
    QString title;
    QString reason;
    QString actionLabel;
    QString actionPrompt;
    std::optional<QUuid> pageID;
    // The backend's creation time as received; never parsed.
    QString createdAt;

    static inline const QString securityPrefix = u"Seguridad: "_s;

    // Throws Json::DecodeError when any key but "page_id" is missing or null.
    [[nodiscard]] static PMInsight fromJson(const QJsonObject &row);

    bool isSecurity() const { return title.startsWith(securityPrefix); }
    QString displayTitle() const { return isSecurity() ? title.mid(securityPrefix.size()) : title; }

    // Most pressing first: urgent, review, idea, anything else.
    static int kindRank(const QString &kind);

    friend bool operator==(const PMInsight &, const PMInsight &) = default;
};

size_t qHash(const PMInsight &insight, size_t seed = 0);

} // namespace tavorn
