#include "ai/ClaudeUsage.h"

#include "platform/Dates.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>

namespace tavorn {

namespace {

const QString savedKey = QStringLiteral("claudeUsage");

std::optional<ClaudeUsage::Window> readWindow(const QJsonObject &object, const QString &key)
{
    const auto window = Json::optional<QJsonObject>(object, key);
    if (!window)
        return std::nullopt;
    return ClaudeUsage::Window{Json::required<double>(*window, QStringLiteral("used")),
                               ReferenceDate::fromSeconds(Json::required<double>(*window, QStringLiteral("resetsAt")))};
}

void writeWindow(QJsonObject &object, const QString &key, const std::optional<ClaudeUsage::Window> &window)
{
    if (window)
        object.insert(key, QJsonObject{{QStringLiteral("used"), window->used},
                                       {QStringLiteral("resetsAt"), ReferenceDate::toSeconds(window->resetsAt)}});
}

} // namespace

ClaudeUsage ClaudeUsage::fromJson(const QJsonObject &object)
{
    return ClaudeUsage{readWindow(object, QStringLiteral("fiveHour")), readWindow(object, QStringLiteral("week")),
                       ReferenceDate::fromSeconds(Json::required<double>(object, QStringLiteral("checkedAt")))};
}

QJsonObject ClaudeUsage::toJson() const
{
    QJsonObject object;
    writeWindow(object, QStringLiteral("fiveHour"), fiveHour);
    writeWindow(object, QStringLiteral("week"), week);
    object.insert(QStringLiteral("checkedAt"), ReferenceDate::toSeconds(checkedAt));
    return object;
}

std::optional<ClaudeUsage> ClaudeUsage::saved(const UserDefaults &defaults)
{
    const auto text = defaults.string(savedKey);
    if (!text)
        return std::nullopt;
    try {
        return fromJson(Json::parseObject(text->toUtf8()));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

void ClaudeUsage::setSaved(UserDefaults &defaults, const std::optional<ClaudeUsage> &usage)
{
    const QByteArray json = usage ? QJsonDocument(usage->toJson()).toJson(QJsonDocument::Compact)
                                  : QByteArrayLiteral("null");
    defaults.setValue(savedKey, QString::fromUtf8(json));
}

} // namespace tavorn
