#include "ai/ClaudeUsage.h"

#include "platform/Dates.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString savedKey = u"claudeUsage"_s;

std::optional<ClaudeUsage::Window> readWindow(const QJsonObject &object, const QString &key)
{
    const auto window = Json::optional<QJsonObject>(object, key);
    if (!window)
        return std::nullopt;
    return ClaudeUsage::Window{Json::required<double>(*window, u"used"_s),
                               ReferenceDate::fromSeconds(Json::required<double>(*window, u"resetsAt"_s))};
}

void writeWindow(QJsonObject &object, const QString &key, const std::optional<ClaudeUsage::Window> &window)
{
    if (window)
        object.insert(
            key, QJsonObject{{u"used"_s, window->used}, {u"resetsAt"_s, ReferenceDate::toSeconds(window->resetsAt)}});
}

} // namespace

ClaudeUsage ClaudeUsage::fromJson(const QJsonObject &object)
{
    return ClaudeUsage{readWindow(object, u"fiveHour"_s), readWindow(object, u"week"_s),
                       ReferenceDate::fromSeconds(Json::required<double>(object, u"checkedAt"_s))};
}

QJsonObject ClaudeUsage::toJson() const
{
    QJsonObject object;
    writeWindow(object, u"fiveHour"_s, fiveHour);
    writeWindow(object, u"week"_s, week);
    object.insert(u"checkedAt"_s, ReferenceDate::toSeconds(checkedAt));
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
    const QByteArray json
        = usage ? QJsonDocument(usage->toJson()).toJson(QJsonDocument::Compact) : QByteArrayLiteral("null");
    defaults.setValue(savedKey, QString::fromUtf8(json));
}

} // namespace tavorn
