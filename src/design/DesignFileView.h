#pragma once

#include "design/DesignFileModel.h"
#include "platform/PostedCall.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tavorn {

class AppState;
class FrameGrid;
class Spinner;

// The screen of one linked Figma file: the bar with its actions, the header
// with the file's size and last change, and below it the connect notice, the
// error notice, the loading spinner, the grid of frames by page or the frame
// chosen large. Showing it loads the file (unless fresh) and marks it seen;
// leaving it forgets the chosen frame.
class DesignFileView final : public QWidget
{
    Q_OBJECT
public:
    DesignFileView(AppState &state, const QString &fileKey, QWidget *parent = nullptr);
    ~DesignFileView() override;

    const QString &fileKey() const { return m_fileKey; }
    const DesignFileModel &model() const { return m_model; }
    FrameGrid *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *barActions();
    QWidget *header();
    QWidget *notice(const QString &text, const QString &action, std::function<void()> perform);
    void redraw();
    void replaceContent(QWidget *content);
    void reload();

    AppState &m_state;
    QString m_fileKey;
    PostedCall m_redraw;
    DesignFileModel m_model;
    bool m_loadStarted = false;
    // The chosen frame was set by someone else since the last redraw (a
    // panel tile or a notification choosing the frame of the next screen).
    bool m_frameChosenElsewhere = false;
    bool m_choosing = false;

    Spinner *m_spinner = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_content = nullptr;
    FrameGrid *m_grid = nullptr;
    // What the content shows now: its kind, and the file, error, comments
    // and frame it was made for.
    std::optional<DesignFileModel::Content> m_shownContent;
    std::optional<FigmaFile> m_shownFile;
    std::optional<QString> m_shownError;
    QList<FigmaComment> m_shownComments;
    std::optional<QString> m_shownFrame;
};

} // namespace tavorn
