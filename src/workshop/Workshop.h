#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace tavorn {

// The lasting state of one conversation in which the person's Claude Code
// builds a spec or a requested change: its own worktree and branch, the
// commit the branch started from, the session to resume and the messages.
// One per page, keyed by the page's id.
struct Workshop
{
    // One message of the conversation: the person's, or Tavorn's reply with
    // the steps (file edits and writes, shell commands) of its turn.
    struct Message
    {
        QUuid id;
        bool fromTavorn = false;
        QString text; // Markdown; a reply grows while its turn runs
        QStringList steps;

        Message() = default;
        Message(bool fromTavorn, QString text, QStringList steps = {})
            : Message(QUuid::createUuid(), fromTavorn, std::move(text), std::move(steps))
        { }
        Message(QUuid id, bool fromTavorn, QString text, QStringList steps)
            : id(id), fromTavorn(fromTavorn), text(std::move(text)), steps(std::move(steps))
        { }

        [[nodiscard]] static Message fromJson(const QJsonObject &object);
        QJsonObject toJson() const;

        friend bool operator==(const Message &, const Message &) = default;
    };

    QUuid specID;
    QString folder; // the worktree's absolute path
    QString branch; // "tavorn/…"
    QString base; // the commit the branch started from, or "HEAD"
    std::optional<QString> sessionID;
    QList<Message> messages;
    std::optional<QString> prURL;
    // The last reply judged a requested change too big for a change.
    bool tooBig = false;
    // A turn was running when the record was last written: found so at a
    // start, the app ended during the turn.
    bool turnRunning = false;

    QUrl folderURL() const { return QUrl::fromLocalFile(folder); }

    // Strict: "specID", "folder", "branch", "base", "messages" and "tooBig"
    // are required, the other keys ignored; throws Json::DecodeError.
    // "turnRunning" is written only when true.
    [[nodiscard]] static Workshop fromJson(const QJsonObject &object);
    // Absent optionals are left out.
    QJsonObject toJson() const;

    friend bool operator==(const Workshop &, const Workshop &) = default;
};

} // namespace tavorn
