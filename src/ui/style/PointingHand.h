#pragma once

class QWidget;

namespace tavorn {

// The pointing-hand cursor over `widget` while `enabled`; the inherited
// cursor otherwise. Qt shows a widget's cursor on entry and restores the one
// beneath on exit.
void pointingHand(QWidget *widget, bool enabled);

} // namespace tavorn
