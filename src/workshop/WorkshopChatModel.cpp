/*
 * Turns a workshop's messages and the state of its turn into the flat list the conversation shows,
 * and decides whether a draft may be sent.
 */
#include "workshop/WorkshopChatModel.h"

namespace tavorn::WorkshopChatModel {

QList<WorkshopChatEntry> entries(const Workshop &workshop, bool running, const QString &step,
                                 const std::optional<QString> &note)
{
    using Kind = WorkshopChatEntry::Kind;
    QList<WorkshopChatEntry> list;
    // Room for a steps block and a bubble per message, plus the progress row and the note.
    list.reserve(workshop.messages.size() * 2 + 2);
    for (const Workshop::Message &message : workshop.messages) {
        // What Claude Code did comes before the words it ends a reply with.
        if (message.fromTavorn && !message.steps.isEmpty())
            list.append({Kind::steps, message.id, true, QString(), message.steps});
        // A reply that has only steps so far gets no empty bubble; the person's message gets one
        // in any case.
        if (!message.fromTavorn || !message.text.isEmpty())
            list.append({Kind::bubble, message.id, message.fromTavorn, message.text, {}});
    }
    if (running)
        list.append({Kind::progress, QUuid(), true, step, {}});
    if (note)
        list.append({Kind::note, QUuid(), true, *note, {}});
    return list;
}

QString message(const QString &draft)
{
    return draft.trimmed();
}

bool canSend(const QString &draft, bool anyTurnRunning)
{
    return !anyTurnRunning && !message(draft).isEmpty();
}

} // namespace tavorn::WorkshopChatModel
