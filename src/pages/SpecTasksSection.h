#pragma once

#include "pages/SpecTasksModel.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tavorn {

class AppState;
class SubmitField;

// The tasks of a spec: a count of the done ones, one row per task whose
// mark toggles it between done and to do, and a field whose Return adds a
// task to the sprint board's backlog.
class SpecTasksSection final : public QWidget
{
    Q_OBJECT

public:
    SpecTasksSection(AppState &state, const QUuid &pageID, QWidget *parent = nullptr);

    const SpecTasksModel &model() const { return m_model; }
    SubmitField *field() const { return m_field; }
    // The toggle of each row, in order.
    QList<QWidget *> toggles() const { return m_toggles; }

    // What Return in the field does: the field empties at once and the task
    // is created in the background.
    void submit();

private:
    void refresh();
    void loadIfEmpty();
    QWidget *makeRow(const SpecTasksModel::Row &row);

    AppState &m_state;
    QUuid m_pageID;
    SpecTasksModel m_model;
    std::optional<SpecTasksModel> m_shown;
    QLabel *m_count;
    QVBoxLayout *m_rows;
    QList<QWidget *> m_toggles;
    SubmitField *m_field;
};

} // namespace tavorn
