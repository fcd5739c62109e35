#pragma once

class QWidget;

namespace tavorn {

// Keeps `widget`'s minimum height at the height its layout needs, from now
// on and whenever its layout changes: for a window, at its narrowest width
// (once tall enough there it is tall enough at every width); for a widget in
// a window, at the width it is given. Qt's own minimum ignores a height that
// follows the width, so wrapped text made as small as a window allows would
// have its lines squeezed.
void keepWholeHeight(QWidget *widget);

} // namespace tavorn
