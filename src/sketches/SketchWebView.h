#pragma once

#include "sketches/SketchWebContent.h"

#include <QPointF>
#include <QWidget>

#include <functional>

class QLabel;

namespace tavorn {

// A sketch's HTML on the web engine, with its scripts off and every
// navigation but its own load refused. As the canvas of the sketches tab it
// draws the pins into the document (a change of pins, highlight or pending
// point replaces them in the loaded document; a new sketch loads at the same
// scroll position), zooms with the touchpad's
// pinch or Ctrl+wheel, and reports clicks as points of the document; as a
// gallery preview it is the document at 35 %, with no zoom.
//
// The engine and the view on it live in a module of their own
// (src/webviews), loaded at the first view made: a start that shows no
// sketch never loads the engine, nor the OpenGL context it makes.
class SketchWebView : public QWidget
{
    Q_OBJECT
public:
    // A new view; where the engine's module cannot be loaded, one that says
    // the sketch cannot be shown.
    static SketchWebView *create(QWidget *parent = nullptr);

    // Shows `content`. Nothing is reloaded while its page stays the same: a
    // change of pins alone is made in the document shown.
    virtual void setContent(const SketchWebContent &content) = 0;
    // Receives the document point of each click, after the click; clicks are
    // ignored while it is empty.
    virtual void setOnClick(std::function<void(QPointF)> onClick) = 0;
    // Whether the document shows its own scroll bars (it does unless told).
    virtual void setScrollBarsShown(bool shown) = 0;
    virtual bool showsFailure() const = 0;

protected:
    using QWidget::QWidget;

    // What a view shows in place of a sketch it cannot show.
    static QLabel *failureLabel(QWidget *parent);
};

} // namespace tavorn
