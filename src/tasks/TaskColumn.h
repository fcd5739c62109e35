#pragma once

#include "platform/PostedCall.h"
#include "tasks/QuickAddField.h"
#include "tasks/TaskCard.h"
#include "tasks/TaskStatus.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tavorn {

class AppState;
class GrowingTextField;
class ListText;
class StyledButton;

// A column of the sprint board: the backlog (no status) or one task status.
// It lists its tasks as cards, takes dropped task and insight payloads, and
// in the backlog and "todo" columns lets a task be written in place.
//
// A column of a thousand tasks would spend most of a redraw laying out cards
// nobody sees, so cards are made in batches: the first batch, then one more
// each time the list is scrolled near its end.
class TaskColumn final : public QWidget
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

    bool isTargeted() const { return m_targeted; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeTitleRow();
    void makeAddControl(QVBoxLayout *into);
    void setTargeted(bool targeted);
    void makeCards();
    void placeCards(const QList<TaskCard *> &ordered);
    // Makes the next batch when the list is scrolled, or sized, near the end
    // of the cards made so far.
    void growIfNearEnd();

    AppState &m_state;
    Spec m_spec;
    bool m_targeted = false;
    ListText *m_count = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QList<TaskCard::Model> m_models;
    qsizetype m_made = 0;
    PostedCall m_grow;
    QHash<QUuid, TaskCard *> m_byID;
    QList<TaskCard *> m_order;
    QuickAddField *m_quickAdd = nullptr;
};

} // namespace tavorn
