#pragma once

#include "model/PageSummary.h"
#include "research/Belief.h"
#include "research/QuestionStage.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;

// Research kept as ordinary pages: questions in the area "Research" with
// fixed sections, their conversations as child pages. Everything is read
// back from the pages on every call; nothing is cached. The three jobs let
// Tavorn prepare a question, read a conversation and say what was learned.
class ResearchState final : public QObject
{
    Q_OBJECT
public:
    explicit ResearchState(AppState &state);

    static const QString questionPrefix;
    static const QString conversationPrefix;
    static const QString readHeading;
    static constexpr int conversationsGoal = 5;

    // --- Readers

    // The selected product's questions and one question's conversations,
    // by page number (unnumbered last), then by title.
    QList<PageSummary> researchQuestions() const;
    QList<PageSummary> conversations(const QUuid &questionID) const;
    // The title without its prefix, untrimmed.
    static QString questionText(const PageSummary &question);
    QStringList learned(const QUuid &questionID) const;
    QList<Belief> beliefs(const QUuid &questionID) const;
    QuestionStage stage(const QUuid &questionID) const;
    bool hasNotes(const QUuid &conversationID) const;
    ConversationState conversationState(const QUuid &conversationID) const;
    struct ConversationParts
    {
        QString code;
        QString who;
        friend bool operator==(const ConversationParts &, const ConversationParts &) = default;
    };
    static ConversationParts conversationParts(const PageSummary &conversation);
    // The conversation's first quotation, with its marks: a «…» of 6 to 140
    // characters anywhere wins over an earlier "…".
    std::optional<QString> firstQuote(const QUuid &conversationID) const;
    static std::optional<QString> firstQuote(const QString &text);
    // Idea-phase specs with a code that no question mentions.
    QList<PageSummary> specsWithoutEvidence() const;

    // --- Writers: local first, the sync takes them up

    std::optional<QUuid> createQuestion(const QString &question, const QString &decides);
    std::optional<QUuid> createConversation(const QUuid &questionID, const QString &who, const QString &notes);
    // Replaces the "## Notas" section (up to the next level-2 heading) and
    // drops Tavorn's reading, so the conversation can be read again.
    void setNotes(const QString &notes, const QUuid &pageID);
    static QString withNotes(const QString &content, const QString &notes);
    // A question page's text as created.
    static QString questionTemplate(const QString &decides);

    // --- Jobs: sync, run on Claude Code, sync again; the job offers the page

    QCoro::Task<void> prepareQuestion(QUuid questionID);
    QCoro::Task<void> readConversation(QUuid conversationID);
    QCoro::Task<void> learnFromQuestion(QUuid questionID);

    static QString preparePrompt(const QString &productName, const QUuid &questionID, const QString &questionText);
    static QString readPrompt(const QString &productName, const QUuid &conversationID);
    static QString learnPrompt(const QString &productName, const QUuid &questionID, const QStringList &codes);

private:
    QString content(const QUuid &pageID) const;
    std::optional<PageSummary> selectedPage(const QUuid &pageID) const;
    // The question's conversations among `pages`.
    static QList<PageSummary> conversationsAmong(const QList<PageSummary> &pages, const QUuid &questionID);
    // The job of one page of `productID`, which may no longer be the
    // selected product.
    QCoro::Task<void> runJob(QString title, QString prompt, QUuid pageID, QUuid productID, bool markFromStart);

    AppState &m_state;
};

} // namespace tavorn
