#pragma once

#include <QString>

class QWidget;

namespace tavorn {

class GrowingTextField;

// A comment field of the frame detail: plain text, growing from 2 lines to
// `maxLines`, inside a rounded box filled with `fill`. Return breaks the
// line; Ctrl+Return submits (GrowingTextField::submitted).
struct FrameCommentField
{
    QWidget *box = nullptr;
    GrowingTextField *field = nullptr;

    static FrameCommentField make(int maxLines, bool panelFill, QWidget *parent);
    // Sets the text unless it is already the field's, so typing keeps its
    // cursor and undo.
    void show(const QString &text, const QString &placeholder);
};

} // namespace tavorn
