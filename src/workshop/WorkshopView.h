#pragma once

#include "platform/PostedCall.h"
#include "workshop/WorkshopBarModel.h"

#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;

class QStackedLayout;

namespace tavorn {

class AppState;
class ElidedLabel;
class StyledButton;
class WorkshopChangesPane;
class WorkshopChatPane;
class WorkshopSpecPane;

// The screen of one workshop: a bar with the page, its branch, the plan's
// use and the actions, over the spec or change, the conversation and the
// changed files side by side. Without a workshop it says so and leads back
// to the board.
class WorkshopView final : public QWidget
{
    Q_OBJECT
public:
    WorkshopView(AppState &state, const QUuid &specID, QWidget *parent = nullptr);

    // The bar's "Guardar": commits, shows the answer under the conversation
    // and reloads the changed files.
    void save();
    // "Descartar": asks first; only the confirmation's own button discards.
    void confirmDiscard();

    WorkshopSpecPane *specPane() const { return m_spec; }
    WorkshopChatPane *chatPane() const { return m_chat; }
    WorkshopChangesPane *changesPane() const { return m_changes; }
    // The confirmation on screen, while there is one.
    QMessageBox *confirmation() const { return m_confirmation; }

Q_SIGNALS:
    // "Guardar" has shown its answer and reloaded the changed files.
    void saved();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void build();
    // Narrows the side panes when the screen is too narrow for all three.
    void fitPanes();
    void reloadChanges();
    // "Subir y abrir PR" waits for a turn and needs something to publish.
    void refreshPublish();
    // The discard confirmation; `confirmed` runs on its destructive button.
    void confirm(std::function<void()> confirmed);

    AppState &m_state;
    const QUuid m_specID;
    PostedCall m_refresh;
    std::optional<bool> m_running;
    std::optional<WorkshopBarModel> m_bar;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_missing = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_code = nullptr;
    ElidedLabel *m_title = nullptr;
    QLabel *m_badge = nullptr;
    ElidedLabel *m_branch = nullptr;
    QLabel *m_usage = nullptr;
    StyledButton *m_try = nullptr;
    StyledButton *m_save = nullptr;
    StyledButton *m_viewPR = nullptr;
    StyledButton *m_publish = nullptr;
    StyledButton *m_discard = nullptr;
    WorkshopSpecPane *m_spec = nullptr;
    WorkshopChatPane *m_chat = nullptr;
    WorkshopChangesPane *m_changes = nullptr;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace tavorn
