#pragma once

#include "tasks/CardList.h"
#include "tasks/DropColumn.h"
#include "tasks/QuickAddField.h"
#include "tasks/TaskCard.h"
#include "tasks/TaskStatus.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;
class GrowingTextField;
class ListText;
class StyledButton;

// A column of the sprint board: the backlog (no status) or one task status.
// It lists its tasks as cards, takes dropped task and insight payloads, and
// in the backlog and "todo" columns lets a task be written in place. Its
// cards are made in batches (CardList).
class TaskColumn final : public DropColumn
{
    Q_OBJECT
public:
    struct Spec
    {
        QString title;
        QString icon;
        std::optional<TaskStatus> status;
        std::optional<QString> hint;
    };

    // What a drop of these strings does on a column of `status` (none: the
    // backlog): a task moves there, an insight becomes a task there, any
    // other text is ignored. Accepted when at least one string was used.
    static bool drop(AppState &state, std::optional<TaskStatus> status, const QStringList &strings);

    TaskColumn(AppState &state, const Spec &spec, QWidget *parent = nullptr);

    const Spec &spec() const { return m_spec; }
    // Cards are made this many at a time.
    static constexpr qsizetype batchSize = 40;

    // The cards in this order; cards of tasks still shown are kept, with
    // their rename fields.
    void setCards(const QList<TaskCard::Model> &cards);
    // The cards made so far, in order: the first ones of the list.
    QList<TaskCard *> cards() const { return m_order; }
    // The task's card, when it has been made.
    TaskCard *card(const QUuid &taskID) const { return m_byID.value(taskID); }
    // Whether the task is listed here, with a card made or not yet.
    bool holds(const QUuid &taskID) const;
    qsizetype taskCount() const { return m_models.size(); }

    bool hasAddControl() const { return m_quickAdd != nullptr; }
    bool isAdding() const { return m_quickAdd && m_quickAdd->isAdding(); }
    void setAdding(bool adding);
    // Sends the typed text as a new task and leaves the field open, empty
    // and focused.
    void save();
    GrowingTextField *addField() const { return m_quickAdd ? m_quickAdd->field() : nullptr; }
    StyledButton *addButton() const { return m_quickAdd ? m_quickAdd->button() : nullptr; }
    StyledButton *saveButton() const { return m_quickAdd ? m_quickAdd->saveButton() : nullptr; }

protected:
    bool acceptDrop(const QStringList &strings) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeTitleRow();
    void makeAddControl();
    void makeCards();
    void growIfNearEnd();

    AppState &m_state;
    Spec m_spec;
    ListText *m_count = nullptr;
    // Made after the title row, which comes first among the children.
    std::optional<CardList> m_cards;
    QList<TaskCard::Model> m_models;
    QHash<QUuid, TaskCard *> m_byID;
    QList<TaskCard *> m_order;
    QuickAddField *m_quickAdd = nullptr;
};

} // namespace tavorn
