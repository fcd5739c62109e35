#pragma once

class QWidget;

namespace tavorn {

class ElidedLabel;

// The value at the far end of a line (a folder, a branch, a plan): in the
// strong text colour against the right, cut in the middle when it does not
// fit, so its start and its end both show.
ElidedLabel *valueLabel(QWidget *parent);

} // namespace tavorn
