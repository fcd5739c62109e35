#pragma once

#include "app/BacklinkIndex.h"
#include "model/LocalPage.h"
#include "pages/DetailsPanelContent.h"
#include "platform/PostedCall.h"

#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>

#include <optional>

class QLabel;

class QVBoxLayout;

namespace tavorn {

class AppState;
class DetailsPanelModel;
class MarkdownEditorController;
class PageSearch;
class DesignPanelSection;
class PhaseSection;
class SpecTasksSection;
class StyledButton;

// The inspector column beside the page editor: the phase and tasks of a
// spec, the product manager's comments, the page's properties, the modules
// it can take, its relations, the pages linking to it and the versions the
// backend keeps, with restore. It never edits the page it is handed: every
// change goes through the state or the editor, and comes back with the next
// page and text the editor hands over. Redraws are posted, so a row may
// change the page from inside its own click.
class DetailsPanel final : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int width = 272;

    DetailsPanel(AppState &state, MarkdownEditorController *controller, QWidget *parent = nullptr);

    // The page as stored and the editor's live text.
    void setPage(const LocalPage &page, const QString &content);
    void setContent(const QString &content);

    DetailsPanelModel &model() const { return *m_model; }
    // What is drawn (after the posted redraw).
    const DetailsPanelContent &shown() const { return m_content; }
    const QList<DetailsPanelContent::Module> &shownModules() const { return m_modules; }
    // The block widgets by kind, for tests; the design block draws nothing.
    QWidget *block(DetailsPanelContent::Block block) const;
    PhaseSection *phaseSection() const { return m_phase; }
    SpecTasksSection *tasksSection() const { return m_tasks; }
    StyledButton *relateButton() const { return m_relate; }
    PageSearch *picker() const { return m_picker; }
    QMessageBox *restoreConfirmation() const { return m_confirmation; }
    // The first line of "Versiones": the indicator's or the message's.
    QWidget *versionsLine() const;

private:
    void build();
    QWidget *addBlock(DetailsPanelContent::Block block, QWidget *widget);
    void redraw();
    void redrawModules();
    void redrawVersions();
    // Makes again only the property rows that differ from `drawn`.
    void updateProperties(const QList<DetailsPanelContent::Property> &drawn);
    // Lays the column out again now, from the top, after `changed`'s rows
    // came or went.
    void layOutFromColumn(QWidget *changed);
    // Rows taken out, kept hidden a while for the same property to return.
    void keepSpareRow(const DetailsPanelContent::Property &property, QWidget *row);
    QWidget *takeSpareRow(const DetailsPanelContent::Property &property);
    void fillRelations();
    void fillBacklinks();
    void followModel();
    void openPicker();
    void closePicker();
    void askToRestore();

    AppState &m_state;
    QPointer<MarkdownEditorController> m_controller;
    DetailsPanelModel *m_model;
    std::optional<LocalPage> m_page;
    QString m_text;
    BacklinkIndex m_backlinks;
    DetailsPanelContent m_content;
    std::optional<DetailsPanelContent> m_drawn;
    QList<DetailsPanelContent::Module> m_modules;
    std::optional<QList<DetailsPanelContent::Module>> m_drawnModules;
    PostedCall m_redraw;
    PostedCall m_redrawModules;

    QVBoxLayout *m_column = nullptr;
    QHash<int, QWidget *> m_blocks;
    PhaseSection *m_phase = nullptr;
    DesignPanelSection *m_design = nullptr;
    SpecTasksSection *m_tasks = nullptr;
    QVBoxLayout *m_propertyRows = nullptr;
    // The rows of m_drawn's properties, in order.
    QList<QWidget *> m_propertyWidgets;
    QList<std::pair<DetailsPanelContent::Property, QWidget *>> m_spareRows;
    QVBoxLayout *m_moduleRows = nullptr;
    StyledButton *m_relate = nullptr;
    QVBoxLayout *m_relationRows = nullptr;
    QVBoxLayout *m_backlinkRows = nullptr;
    QWidget *m_spinner = nullptr;
    QLabel *m_versionsNote = nullptr;
    QVBoxLayout *m_versionRows = nullptr;
    QPointer<PageSearch> m_picker;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace tavorn
