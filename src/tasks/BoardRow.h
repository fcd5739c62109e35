#pragma once

class QHBoxLayout;
class QScrollArea;
class QString;
class QWidget;

namespace tavorn {

// The horizontally scrolling row of columns under a board's header, shared
// by the sprint board and the board of phases: no frame, no vertical
// scrolling, 16 points around the columns and 10 between them, kept to the
// left. `owner` gets the scroll area's events (it fits its columns to the
// width on a resize); it puts `content` into `scroll` once filled.
struct BoardRow
{
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QHBoxLayout *columns = nullptr;

    static BoardRow make(QWidget *owner, const QString &objectName);
};

} // namespace tavorn
