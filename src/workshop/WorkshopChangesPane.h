#pragma once

#include "workshop/WorkshopChange.h"

#include <QCoroTask>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tavorn {

class AppState;
class WorkshopDiffView;

// The workshop's right pane: the files its branch changed with their line
// counts, and the diff of the selected one.
class WorkshopChangesPane final : public QWidget
{
    Q_OBJECT
public:
    WorkshopChangesPane(AppState &state, const QUuid &specID, QWidget *parent = nullptr);

    // Reads the changed files again and the diff of the selected file, or
    // of the first one when none is selected yet. A later reload wins over
    // an earlier one still running.
    QCoro::Task<void> reloadChanges();
    // Selects a file at once and loads its diff; only the diff of the file
    // selected last is shown.
    void select(const QString &file);

    const QList<WorkshopChange> &changes() const { return m_changes; }
    const std::optional<QString> &selectedFile() const { return m_selectedFile; }
    WorkshopDiffView *diffView() const { return m_diff; }

Q_SIGNALS:
    // A diff arrived and shows.
    void diffShown();
    // A reading of the changed files arrived and shows.
    void changesShown();

private:
    QCoro::Task<void> loadDiff(QString file);
    void showChanges();

    AppState &m_state;
    const QUuid m_specID;
    QList<WorkshopChange> m_changes;
    std::optional<QString> m_selectedFile;
    quint64 m_reloads = 0;
    quint64 m_diffLoads = 0;

    QLabel *m_header = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_diffBox = nullptr;
    WorkshopDiffView *m_diff = nullptr;
    QWidget *m_spacer = nullptr;
};

} // namespace tavorn
