#pragma once

#include "model/LocalPage.h"
#include "model/PageTemplate.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace tavorn {

class AppState;
class StyledButton;

// The sheet that turns the open page into a named template of its kind,
// offered later in every product of the workspace.
class SaveTemplateSheet final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int maxNameLength = 80;

    // The name as it is saved: without white space or line breaks around it.
    static QString trimmedName(const QString &name);
    // "Idea" for an idea, otherwise the kind's label.
    static QString kindWord(const LocalPage &page);
    // A template of the page's kind already has exactly this name.
    static bool isDuplicate(const QList<PageTemplate> &templates, PageKind kind, const QString &trimmed);
    static bool canSave(const QString &trimmed, bool saving);

    SaveTemplateSheet(AppState &state, const LocalPage &page, const QString &suggestedName, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    StyledButton *saveButton() const { return m_save; }
    QString duplicateWarning() const;
    QString errorText() const;
    bool isSaving() const { return m_saving; }

    void save();

Q_SIGNALS:
    void savingChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static QCoro::Task<void> run(QPointer<SaveTemplateSheet> self, QPointer<AppState> state, QUuid pageID,
                                 QString name);
    void setSaving(bool saving);
    void refresh();

    AppState &m_state;
    LocalPage m_page;
    bool m_saving = false;
    QLineEdit *m_name;
    QLabel *m_duplicate;
    QLabel *m_error;
    QProgressBar *m_progress;
    StyledButton *m_save;
};

} // namespace tavorn
