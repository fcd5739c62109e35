#include "workshop/WorkshopStoredForm.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn {

QByteArray WorkshopStoredForm::encode(const Workshop &workshop)
{
    Workshop head = workshop;
    head.messages.clear();
    QJsonObject fields = head.toJson();
    fields.remove(u"messages"_s);
    // The other fields, then the messages before the closing brace: the
    // order of keys carries no meaning.
    QByteArray json = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    json.chop(1);
    json += ",\"messages\":[";
    for (const Workshop::Message &message : workshop.messages) {
        auto kept = m_messages.find(message.id);
        // Equal texts that share their data compare at once.
        if (kept == m_messages.end() || !(kept->message == message))
            kept = m_messages.insert(message.id,
                                     Encoded{message, QJsonDocument(message.toJson()).toJson(QJsonDocument::Compact)});
        if (!json.endsWith('['))
            json += ',';
        json += kept->json;
    }
    return json + "]}";
}

void WorkshopStoredForm::forget(const Workshop &workshop)
{
    for (const Workshop::Message &message : workshop.messages)
        m_messages.remove(message.id);
}

} // namespace tavorn
