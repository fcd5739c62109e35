#pragma once

#include "research/Belief.h"
#include "research/QuestionStage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;
struct PageSummary;

// What the screen of one research question shows, worked out from the pages,
// the visible job and the Claude Code status on every redraw.
struct QuestionScreenModel
{
    // The next step in Tavorn's voice, with the button that starts it.
    struct Note
    {
        enum class Action { none, learn, read };
        QString text;
        Action action = Action::none;
        QString button;
        QString toolTip;
        bool accent = false;
        std::optional<QUuid> conversationID;
        friend bool operator==(const Note &, const Note &) = default;
    };
    struct Row
    {
        enum class Control { pasteNotes, beingRead, readButton, unreadPill, readPill };
        QUuid id;
        QString code;
        QString who;
        QString detail;
        Control control = Control::pasteNotes;
        bool readEnabled = true;
        friend bool operator==(const Row &, const Row &) = default;
    };

    // The question is not among the selected product's pages.
    bool missing = true;
    QString title;
    QString subtitle;
    QuestionStage stage = QuestionStage::preparing;
    int talked = 0;
    bool showsJob = false;
    QList<Belief> beliefs;
    // The label of a belief without a mark: "aún nadie" until a conversation
    // has been read, then "por marcar" (what was learned marks them).
    QString unmarkedLabel;
    QString beliefsEmpty;
    std::optional<Note> note;
    QStringList learned; // only when answered
    QList<Row> rows;
    QString addLabel;

    static QuestionScreenModel of(const AppState &state, const QUuid &questionID);

    static QString subtitleOf(const QString &decides, const QString &people);
    static QString addLabelFor(qsizetype conversations);
    static QString detail(const PageSummary &conversation, ConversationState state,
                          const std::optional<QString> &quote);

    friend bool operator==(const QuestionScreenModel &, const QuestionScreenModel &) = default;
};

} // namespace tavorn
