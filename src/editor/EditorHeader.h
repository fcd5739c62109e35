#pragma once

#include "app/AppScreen.h"
#include "model/LocalPage.h"

#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QProgressBar;

namespace tavorn {

class AppState;
class EditorImages;
class PageDraft;
class ElidedLabel;
class StyledButton;

// The bar over the open page: where it lives (product, section, code,
// title), whether the typing is saved, how an image upload went, and the
// page's actions (copy its link, the ⋯ menu, the details panel).
class EditorHeader final : public QWidget
{
    Q_OBJECT

public:
    struct SectionCrumb
    {
        QString label;
        QString help;
        AppScreen screen;
        bool operator==(const SectionCrumb &) const = default;
    };
    // The list a page belongs to: versions, ideas, its area or no area.
    static SectionCrumb sectionCrumb(const LocalPage &page);
    // `savedLocally` false: the page's file could not be written.
    static QString saveStatus(bool hasPending, bool savedLocally);
    static QString detailsHelp(bool showingDetails);

    EditorHeader(AppState &state, PageDraft &draft, EditorImages &images, QWidget *parent = nullptr);

    void setPage(const LocalPage &page);
    // The ⋯ menu: save as template, export, delete.
    void fillMoreMenu(QMenu &menu);

    // For tests and the screen's picture.
    QString breadcrumbText() const;
    QString saveStatusText() const;
    QString uploadStatusText() const;
    bool showsUploadProgress() const;
    StyledButton *detailsButton() const { return m_details; }
    StyledButton *sectionButton() const { return m_section; }

Q_SIGNALS:
    void sectionChosen(const tavorn::AppScreen &screen);
    void saveAsTemplateRequested();
    void exportRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showMoreMenu();
    void updateDraft();
    void updateUploads();
    void updateDetails();

    // What the breadcrumb shows besides the title.
    struct Crumbs
    {
        QString product;
        SectionCrumb section;
        QString code;
        bool operator==(const Crumbs &) const = default;
    };

    AppState &m_state;
    PageDraft &m_draft;
    EditorImages &m_images;
    LocalPage m_page;
    std::optional<Crumbs> m_crumbs;
    QLabel *m_product;
    StyledButton *m_section;
    QLabel *m_code;
    ElidedLabel *m_title;
    QLabel *m_uploadError;
    QProgressBar *m_uploadProgress;
    QLabel *m_saveStatus;
    QLabel *m_saveFailure;
    StyledButton *m_more;
    StyledButton *m_details;
};

} // namespace tavorn
