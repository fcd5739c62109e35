#pragma once

#include "ui/style/Popover.h"

#include "model/PageKind.h"
#include "model/PageTemplate.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

#include <QMessageBox>

namespace tavorn {

class AppState;
class StyledButton;

// One option of the new-page popover with the templates listed under it.
struct NewPageOption
{
    QString title;
    QString detail;
    QString tooltip;
    // None for the idea: an empty spec in the first phase.
    std::optional<PageKind> kind;
    QList<PageTemplate> templates;
};

// What the popover lists: the idea, then every kind, each with its
// templates, and the hint while the workspace has no template at all.
struct NewPageMenuModel
{
    QList<NewPageOption> options;
    bool showsHint = false;

    static NewPageMenuModel of(const AppState &state);
};

// "Nueva página: elige el tipo (Ctrl+N crea una <kind>)".
QString newPageButtonTooltip(PageKind lastKind);

// The new-page button of the sidebar's product row: a popover of what can be
// created, with the user's templates, each of which can be deleted there.
class NewPageMenu final : public QWidget
{
    Q_OBJECT
public:
    NewPageMenu(AppState &state, std::optional<QUuid> parentID, QWidget *parent = nullptr);
    ~NewPageMenu() override;

    StyledButton *button() const { return m_button; }
    bool isOpen() const;
    void setOpen(bool open);
    // The popover while open, else null.
    Popover *popover() const { return m_popover; }

    // The template waiting for its deletion to be confirmed.
    const std::optional<PageTemplate> &toDelete() const { return m_toDelete; }
    void askToDelete(const PageTemplate &pageTemplate);
    QMessageBox *deleteConfirmation() const { return m_confirmation; }

private:
    void buildPopover();
    QWidget *option(const NewPageOption &option, QWidget *parent);
    void addTemplateRows(const QList<PageTemplate> &templates, QWidget *parent);

    AppState &m_state;
    std::optional<QUuid> m_parentID;
    StyledButton *m_button;
    QPointer<Popover> m_popover;
    std::optional<PageTemplate> m_toDelete;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace tavorn
