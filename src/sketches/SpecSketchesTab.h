#pragma once

#include "model/PageSummary.h"
#include "platform/PostedCall.h"
#include "sketches/SpecSketchesTabModel.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace tavorn {

class AppState;
class SketchWebView;
class StyledButton;

// The sketches face of a spec: the AI draws versions of its screens, the
// person looks at one version at a time, pins comments on it, asks for a
// version that applies them, chooses one (the AI writes the decision) and
// saves one as HTML to take to Figma. What it shows is SpecSketchesTabModel;
// the view state (the version chosen, comment mode, the pending pin and its
// text, the highlighted comment) lives here as long as the tab is shown.
class SpecSketchesTab final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int notesWidth = 300;
    static constexpr int fieldMaxWidth = 520;
    static const QString exportMessage;

    // Where "Llevar a Figma" saves: the desktop's save dialog unless a test
    // says otherwise. Given the proposed name and the dialog's message;
    // empty cancels.
    using SaveChooser = std::function<QString(const QString &proposedName, const QString &message)>;
    // What the desktop does with a saved file: show it in the file manager,
    // then open Figma when it is installed.
    struct Desktop
    {
        std::function<void(const QString &path)> showFile;
        std::function<void()> openFigma;
    };

    SpecSketchesTab(AppState &state, const PageSummary &page, QWidget *parent = nullptr);

    const SpecSketchesTabModel &model() const { return m_model; }
    // The spec as it is now: its code names the exported files.
    void setPage(const PageSummary &page);
    const PageSummary &page() const { return m_page; }
    std::optional<QUuid> selected() const { return m_selected; }
    bool commenting() const { return m_commenting; }
    std::optional<QPointF> pending() const { return m_pending; }
    QString draftComment() const { return m_draftComment; }
    std::optional<int> highlighted() const { return m_highlighted; }

    void setSaveChooser(SaveChooser chooser) { m_saveChooser = std::move(chooser); }
    void setDesktop(Desktop desktop) { m_desktop = std::move(desktop); }

    // Starts a sketch job for the spec, or opens the AI settings while
    // Claude Code is not signed in; nothing without a product.
    void start();
    // Stores the pending pin with the typed text on the version, then closes
    // the field (a blank text stores nothing).
    void save(const Sketch &version);
    // Saves the version's HTML where the person chooses, shows the file and
    // opens Figma.
    void exportToFigma(const Sketch &version);
    // A click on the canvas at a document point; placed only in comment mode.
    void clickCanvas(QPointF point);
    void choose(const QUuid &versionID);
    void setCommenting(bool on);
    void setDraftComment(const QString &text);
    void cancelComment();
    void setHighlighted(std::optional<int> id);

    // The canvas, while the version shown has HTML.
    SketchWebView *canvas() const { return m_web; }
    QLineEdit *commentField() const { return m_field; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void rebuild();
    QWidget *buildEmpty();
    QWidget *buildToolbar();
    QWidget *buildNotes();
    StyledButton *sketchButton(const QString &title, bool prominent, QWidget *parent);
    void showCanvas();
    void placeField();

    AppState &m_state;
    PageSummary m_page;
    SpecSketchesTabModel m_model;
    bool m_drawn = false;
    std::optional<QUuid> m_newestID;

    std::optional<QUuid> m_selected;
    bool m_commenting = false;
    std::optional<QPointF> m_pending;
    QString m_draftComment;
    std::optional<int> m_highlighted;

    SaveChooser m_saveChooser;
    Desktop m_desktop;

    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_notes = nullptr;
    QWidget *m_row = nullptr;
    QStackedWidget *m_canvasStack = nullptr;
    QWidget *m_drawing = nullptr;
    QWidget *m_canvasBox = nullptr;
    SketchWebView *m_web = nullptr;
    QWidget *m_fieldBox = nullptr;
    QLineEdit *m_field = nullptr;
    StyledButton *m_commentButton = nullptr;
    PostedCall m_redraw;
};

} // namespace tavorn
