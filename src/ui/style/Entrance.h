#pragma once

#include <functional>

class QWidget;

namespace tavorn {

// A widget that comes into a list: it opens downwards from the top edge of
// its place while fading in, easing out over `milliseconds`. The effect and
// the height limit go once it has arrived: a widget drawn through an effect
// is drawn from a cached picture, which lags behind scrolling.
namespace Entrance {

void fadeInFromTop(QWidget *widget, int milliseconds);
// The same fade in place, for a widget whose content changed.
void fadeIn(QWidget *widget, int milliseconds);

// The widget folds up from the bottom over `milliseconds` (ease-out), then
// `then` runs. The widget keeps its zero height limit: `then` hides or
// replaces it, or lifts the limit.
void foldAway(QWidget *widget, int milliseconds, std::function<void()> then);

// Whether the widget is still on its way in.
bool isArriving(const QWidget *widget);

} // namespace Entrance

} // namespace tavorn
