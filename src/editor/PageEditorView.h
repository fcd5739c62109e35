#pragma once

#include "editor/SaveTemplateSheet.h"
#include "model/LocalPage.h"
#include "model/PageSummary.h"
#include "pages/PageSearch.h"
#include "sketches/SpecTab.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QStackedWidget;

namespace tavorn {

class AppState;
class DetailsPanel;
class DocumentColumn;
class BuildBanner;
class EditorHeader;
class EditorImages;
class MarkdownEditorController;
class PageDraft;
class SpecTabBar;

// The screen of one open page: its header, the tabs and build banner of a
// spec, the document column and the details panel. It owns the page's draft
// and editing commands for as long as it is shown; opening another page
// builds a new screen, and this one saves its pending text as it goes.
class PageEditorView final : public QWidget
{
    Q_OBJECT

public:
    // The tabs of a spec page.
    using Tab = SpecTab;

    static const QString missingPageText;

    // "<slug>.md" of the page among the product's pages, "pagina.md" when it
    // is not one of them.
    static QString exportFileName(const QList<PageSummary> &pages, const QUuid &pageID);
    static QString exportText(const QString &title, const QString &content);
    // Writes in one step (a temporary file renamed over the target); the
    // reason on failure.
    static std::optional<QString> writeExport(const QString &path, const QString &text);
    static bool showsSpecTabs(const LocalPage &page);
    static bool showsBuildBanner(const LocalPage &page);

    PageEditorView(AppState &state, const QUuid &pageID, QWidget *parent = nullptr);
    // Saves what is pending at once.
    ~PageEditorView() override;

    QUuid pageID() const { return m_pageID; }
    PageDraft &draft() const { return *m_draft; }
    MarkdownEditorController &controller() const { return *m_controller; }
    EditorImages &images() const { return *m_images; }
    EditorHeader *header() const { return m_header; }
    DocumentColumn *column() const { return m_column; }
    DetailsPanel *detailsPanel() const { return m_detailsPanel; }

    // Whether the page layout shows (or the missing-page text).
    bool showsPage() const;
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    bool showsTabBar() const;
    SpecTabBar *tabBar() const { return m_tabBar; }
    // The face shown under the tab bar of a spec.
    QWidget *tabView() const;
    bool showsBanner() const;
    bool showsDetails() const;

    // Where "Exportar a .md…" writes: the desktop's save dialog unless a
    // test says otherwise. Given the proposed file name; empty cancels.
    using SaveFileChooser = std::function<QString(const QString &proposedName)>;
    void setSaveFileChooser(SaveFileChooser chooser) { m_saveFileChooser = std::move(chooser); }

    void exportPage();
    void saveAsTemplate();
    void showPageLinks();
    // A clicked tavorn:// link: the page it names opens.
    void open(const QString &link);

    SaveTemplateSheet *templateSheet() const { return m_templateSheet; }
    // The page-link search while it is shown.
    PageSearch *pageLinkSearch() const { return m_pageLinks; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What the header, the bars and the face were last set from.
    struct Layout
    {
        PageSummary page;
        Tab tab;
        bool showingDetails = false;
        bool operator==(const Layout &) const = default;
    };
    // The page as the header, the bars and the faces show it: all but the
    // text and the edit time.
    static PageSummary layoutOf(const LocalPage &page);

    void refresh();
    void remoteChangesArrived();
    QWidget *buildPage();
    // Builds the sketches or Figma face afresh each time it is chosen and
    // drops it when another is: each opening starts with fresh view state.
    void showTab(Tab tab, const LocalPage &page);

    AppState &m_state;
    const QUuid m_pageID;
    MarkdownEditorController *m_controller;
    PageDraft *m_draft;
    EditorImages *m_images;
    Tab m_tab = Tab::document;
    int m_remoteChange = 0;
    bool m_shownOnce = false;
    bool m_focusTitle = false;
    SaveFileChooser m_saveFileChooser;

    QStackedWidget *m_stack = nullptr;
    EditorHeader *m_header = nullptr;
    SpecTabBar *m_tabBar = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_face = nullptr;
    std::optional<Tab> m_faceTab;
    std::optional<Layout> m_layout;
    BuildBanner *m_banner = nullptr;
    DocumentColumn *m_column = nullptr;
    QWidget *m_details = nullptr;
    DetailsPanel *m_detailsPanel = nullptr;
    QPointer<SaveTemplateSheet> m_templateSheet;
    QPointer<PageSearch> m_pageLinks;
};

} // namespace tavorn
