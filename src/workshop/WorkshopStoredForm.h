#pragma once

#include "workshop/Workshop.h"

#include <QByteArray>
#include <QHash>
#include <QUuid>

namespace tavorn {

// Writes workshops in their stored JSON form, keeping each message's encoded
// text while the message stays the same: a turn's event, which changes only
// the last reply, re-encodes that reply alone however long the conversation.
// The text is what Workshop::toJson() gives, compact.
class WorkshopStoredForm
{
public:
    QByteArray encode(const Workshop &workshop);
    // Drops what is kept for a workshop's messages.
    void forget(const Workshop &workshop);

private:
    struct Encoded
    {
        Workshop::Message message;
        QByteArray json;
    };
    QHash<QUuid, Encoded> m_messages;
};

} // namespace tavorn
