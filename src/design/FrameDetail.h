#pragma once

#include "design/FigmaRecords.h"

#include <QWidget>

class QLabel;
class QShortcut;

namespace tavorn {

class AppState;
class FrameCanvas;
class FrameCommentsColumn;
class FrameDetailModel;
class FrameModeButton;
class StyledButton;

// One Figma frame shown large in its file's screen: the way back to the
// grid, the frame's name and cited pages, the toolbar (comment mode, zoom
// out, the percentage, zoom in, "Ajustar"), the canvas with the picture and
// its pins, and the comments column. Ctrl++ (or Ctrl+=), Ctrl+-, Ctrl+0 and,
// in comment mode, Escape work wherever the focus is in the window.
class FrameDetail final : public QWidget
{
    Q_OBJECT
public:
    FrameDetail(AppState &state, QString fileKey, FigmaFrame frame, QWidget *parent = nullptr);

    FrameDetailModel &model() const { return *m_model; }
    FrameCanvas *canvas() const { return m_canvas; }
    FrameCommentsColumn *comments() const { return m_comments; }

    static QString zoomOutHelp();
    static QString zoomInHelp();
    static QString fitHelp();

private:
    void redraw();
    QWidget *makeHeader();
    QWidget *makeToolbar();
    void addShortcuts();

    AppState &m_state;
    FrameDetailModel *m_model; // child
    FrameModeButton *m_mode = nullptr;
    StyledButton *m_percent = nullptr;
    FrameCanvas *m_canvas = nullptr;
    FrameCommentsColumn *m_comments = nullptr;
    QShortcut *m_escape = nullptr;
};

} // namespace tavorn
