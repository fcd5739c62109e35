#pragma once

#include "workshop/Workshop.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tavorn {

// The entries of the workshop's conversation, top to bottom: each message's
// bubble, the steps under a reply, the progress row while this workshop's
// turn runs and the answer of the last "Guardar".
struct WorkshopChatEntry
{
    enum class Kind { bubble, steps, progress, note };
    Kind kind = Kind::bubble;
    // The message a bubble or steps block belongs to.
    QUuid messageID;
    bool fromTavorn = false;
    // A bubble's Markdown, the progress row's step, the note.
    QString text;
    QStringList steps;

    friend bool operator==(const WorkshopChatEntry &, const WorkshopChatEntry &) = default;
};

namespace WorkshopChatModel {

QList<WorkshopChatEntry> entries(const Workshop &workshop, bool running, const QString &step,
                                 const std::optional<QString> &note);

// The draft as it would be sent, trimmed at both ends.
QString message(const QString &draft);
// "Enviar" and Return: a draft with text while no workshop's turn runs.
bool canSend(const QString &draft, bool anyTurnRunning);

} // namespace WorkshopChatModel

} // namespace tavorn
