#pragma once

#include "platform/FlowScope.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;
struct Product;

// One message of the interview, from Tavorn or from the person.
struct InterviewMessage
{
    bool fromTavorn = false;
    QString text;

    friend bool operator==(const InterviewMessage &, const InterviewMessage &) = default;
};

// What the AI's answer says besides its text: the idea page's code and the
// names it proposes, each taken out of the text.
struct InterviewAnswer
{
    QString text;
    std::optional<QString> pageCode;
    // Present when the answer carried a names line (empty when it held none).
    std::optional<QStringList> names;

    friend bool operator==(const InterviewAnswer &, const InterviewAnswer &) = default;

    static InterviewAnswer read(const QString &answer);
};

// The idea interview: a conversation in which the AI product manager asks
// about a new product's idea and writes the idea page as they talk. Each
// message the person sends is one AI job carrying the whole conversation;
// while the product has no name yet the AI offers names, and choosing one
// renames the product. Nothing is stored: a new interview starts over.
// The conversation is the product selected when it opens, whichever is
// selected later; its turns end with the sheet and with the session.
class InterviewModel final : public QObject
{
    Q_OBJECT
public:
    explicit InterviewModel(AppState &state, QObject *parent = nullptr);
    ~InterviewModel() override;

    const QList<InterviewMessage> &messages() const { return m_messages; }
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft);
    // The idea page's code ("S-12"), once an answer named it.
    const std::optional<QString> &pageCode() const { return m_pageCode; }
    bool thinking() const { return m_thinking; }
    // The names offered, at most 4.
    const QStringList &names() const { return m_names; }
    bool renaming() const { return m_renaming; }
    bool canSend() const;

    // Sends the draft as the person's message and appends the AI's answer;
    // a failure is the answer. Does nothing while a turn runs, with nothing
    // typed or once its product is gone.
    QCoro::Task<void> send();
    // Gives the interview's product the name, and says so in the conversation;
    // a failure is said there too and the names stay.
    QCoro::Task<void> rename(QString name);

    static const QString opening;
    static const QString jobTitle;
    // The conversation as the prompt carries it: "Tavorn: " and "Persona: "
    // lines separated by an empty line.
    static QString transcript(const QList<InterviewMessage> &messages);
    static QString pageLine(const std::optional<QString> &pageCode);
    static QString prompt(const QString &productName, const QString &transcript, const QString &pageLine, bool unnamed);

Q_SIGNALS:
    void changed();

private:
    void append(bool fromTavorn, const QString &text);
    std::optional<Product> product() const;
    CancellationToken flowToken() const;

    AppState &m_state;
    std::optional<QUuid> m_productID;
    FlowScope m_scope;
    QList<InterviewMessage> m_messages;
    QString m_draft;
    std::optional<QString> m_pageCode;
    bool m_thinking = false;
    QStringList m_names;
    bool m_renaming = false;
};

} // namespace tavorn
