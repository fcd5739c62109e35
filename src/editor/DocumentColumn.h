#pragma once

#include "editor/NewAreaDialog.h"
#include "editor/TitleField.h"
#include "editor/text/ImagePayload.h"
#include "model/LocalPage.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QMenu;
class QPlainTextEdit;
class QHBoxLayout;

namespace tavorn {

class AppState;
class MarkdownEditorController;
class MarkdownTextView;
class PageDraft;
class StyledButton;

// The writing area of the open page: the property pills (kind, status, area
// and the review mark of a page an agent wrote), the title and the styled
// Markdown text, scrolling as one column, with module suggestions over an
// empty page and the formatting keys. Title and text go to the draft; kind, status, area and
// the review mark straight to the stored page.
class DocumentColumn final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 680;

    // Whether the empty-page suggestions show: nothing but white space.
    static bool showsSuggestions(const QString &content);

    DocumentColumn(AppState &state, PageDraft &draft, MarkdownEditorController &controller, QWidget *parent = nullptr);

    void setPage(const LocalPage &page);

    // The pills' menus, filled afresh each time they open.
    void fillKindMenu(QMenu &menu);
    void fillStatusMenu(QMenu &menu);
    void fillAreaMenu(QMenu &menu);
    void fillReviewMenu(QMenu &menu);

    // "Nueva área…": asks for the name, then sets it.
    void askForNewArea();
    NewAreaDialog *newAreaDialog() const { return m_newArea; }

    QPlainTextEdit *titleField() const { return m_title; }
    MarkdownTextView *editor() const { return m_editor; }
    QWidget *suggestions() const { return m_suggestions; }
    QList<StyledButton *> pills() const;

Q_SIGNALS:
    void imagesPasted(const QList<tavorn::ImagePayload> &images);
    void pageLinkActivated(const QString &link);
    void pageLinksRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The page's images load from the addresses its product allows.
    void followImagePolicy();
    StyledButton *makePill(QWidget *content, const QString &help, void (DocumentColumn::*fill)(QMenu &));
    void rebuildPills();
    void rebuildSuggestions();
    void updateSuggestions();
    void placeSuggestions();
    void loadFromDraft();
    void addShortcuts();

    AppState &m_state;
    PageDraft &m_draft;
    MarkdownEditorController &m_controller;
    LocalPage m_page;
    bool m_hasPage = false;
    bool m_loading = false;
    QHBoxLayout *m_pillRow;
    QList<StyledButton *> m_pills;
    TitleField *m_title;
    MarkdownTextView *m_editor = nullptr;
    QWidget *m_suggestions;
    QHBoxLayout *m_chips;
    QPointer<NewAreaDialog> m_newArea;
};

} // namespace tavorn
