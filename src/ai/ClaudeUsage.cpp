/*
 * Carries a usage reading between three forms: the rate limit object in Claude Code's output, the
 * program's own JSON, and the text of a user setting. The event side is lenient and drops a window
 * it cannot use, while fromJson is strict and throws. saved turns that failure into no reading, so
 * its callers need not handle it. The two JSON forms count time from different epochs, so each has
 * its own window reader.
 */
#include "ai/ClaudeUsage.h"

#include "platform/Dates.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString savedKey = u"claudeUsage"_s;

// Only an absent window is nothing. One that is present must have both numbers, or the whole
// reading fails to decode.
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

// A missing key or a value of another kind becomes an empty object through toObject, and then
// fails the number checks below.
std::optional<ClaudeUsage::Window> eventWindow(const QJsonObject &windows, const QString &key)
{
    const QJsonObject window = windows.value(key).toObject();
    const QJsonValue used = window.value(u"utilization"_s);
    const QJsonValue resetsAt = window.value(u"resetsAt"_s);
    if (!used.isDouble() || !resetsAt.isDouble())
        return std::nullopt;
    // Seconds become whole milliseconds before the conversion, so a fraction is kept: 1700000000.5
    // gives 1700000000500.
    return ClaudeUsage::Window{
        used.toDouble(), QDateTime::fromMSecsSinceEpoch(qint64(std::llround(resetsAt.toDouble() * 1000)), Qt::UTC)};
}

} // namespace

// Not limited to 100: a share of 1.2 gives 120.
int ClaudeUsage::Window::percent() const
{
    return int(std::lround(used * 100));
}

std::optional<ClaudeUsage> ClaudeUsage::fromEvent(const QJsonObject &event, const QDateTime &now)
{
    const QJsonValue info = event.value(u"rate_limit_info"_s);
    const QJsonValue windows = info.toObject().value(u"unifiedWindows"_s);
    if (!info.isObject() || !windows.isObject())
        return std::nullopt;
    ClaudeUsage usage{eventWindow(windows.toObject(), u"five_hour"_s), eventWindow(windows.toObject(), u"seven_day"_s),
                      now};
    // One usable window is enough; the other stays unset.
    if (!usage.fiveHour && !usage.week)
        return std::nullopt;
    return usage;
}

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
    // Damaged or incomplete saved text counts as no reading. Only DecodeError is handled, so other
    // exceptions still reach the caller.
    try {
        return fromJson(Json::parseObject(text->toUtf8()));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

void ClaudeUsage::setSaved(UserDefaults &defaults, const std::optional<ClaudeUsage> &usage)
{
    // Clearing overwrites the setting with "null" and leaves the key in place.
    const QByteArray json
        = usage ? QJsonDocument(usage->toJson()).toJson(QJsonDocument::Compact) : QByteArrayLiteral("null");
    defaults.setValue(savedKey, QString::fromUtf8(json));
}

} // namespace tavorn
