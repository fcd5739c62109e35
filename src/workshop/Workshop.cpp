/*
 * Turns a workshop and its messages into JSON objects and back, using the same keys both ways. The
 * workshop's pair of functions hands each message to Message's own pair and keeps the messages in
 * their order. Reading fills a local workshop and returns it at the end, so a caller whose read
 * throws on a required key gets none of it.
 */
#include "workshop/Workshop.h"

#include "model/RecordJson.h"
#include "platform/Json.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace tavorn {

Workshop::Message Workshop::Message::fromJson(const QJsonObject &object)
{
    return Message(Json::required<QUuid>(object, u"id"_s), Json::required<bool>(object, u"fromTavorn"_s),
                   Json::required<QString>(object, u"text"_s), Json::required<QList<QString>>(object, u"steps"_s));
}

QJsonObject Workshop::Message::toJson() const
{
    // An empty list of steps is still written, as an empty array, because fromJson requires the
    // key.
    return QJsonObject{{u"id"_s, RecordJson::uuid(id)},
                       {u"fromTavorn"_s, fromTavorn},
                       {u"text"_s, text},
                       {u"steps"_s, QJsonArray::fromStringList(steps)}};
}

Workshop Workshop::fromJson(const QJsonObject &object)
{
    Workshop workshop;
    workshop.specID = Json::required<QUuid>(object, u"specID"_s);
    workshop.folder = Json::required<QString>(object, u"folder"_s);
    workshop.branch = Json::required<QString>(object, u"branch"_s);
    workshop.base = Json::required<QString>(object, u"base"_s);
    workshop.sessionID = Json::optional<QString>(object, u"sessionID"_s);
    const QJsonArray messages = Json::required<QJsonArray>(object, u"messages"_s);
    workshop.messages.reserve(messages.size());
    for (const QJsonValue &message : messages)
        workshop.messages.append(Message::fromJson(Json::decodeValue<QJsonObject>(message, u"messages"_s)));
    workshop.prURL = Json::optional<QString>(object, u"prURL"_s);
    workshop.tooBig = Json::required<bool>(object, u"tooBig"_s);
    // A missing key reads as false, which is what toJson means when it leaves it out.
    workshop.turnRunning = Json::optional<bool>(object, u"turnRunning"_s).value_or(false);
    return workshop;
}

QJsonObject Workshop::toJson() const
{
    QJsonArray encoded;
    for (const Message &message : messages)
        encoded.append(message.toJson());
    // These keys are written whatever they hold, an empty messages array included, since fromJson
    // requires each of them.
    QJsonObject object{{u"specID"_s, RecordJson::uuid(specID)},
                       {u"folder"_s, folder},
                       {u"branch"_s, branch},
                       {u"base"_s, base},
                       {u"messages"_s, encoded},
                       {u"tooBig"_s, tooBig}};
    Json::insertIfPresent(object, u"sessionID"_s, sessionID);
    Json::insertIfPresent(object, u"prURL"_s, prURL);
    if (turnRunning)
        object.insert(u"turnRunning"_s, true);
    return object;
}

} // namespace tavorn
