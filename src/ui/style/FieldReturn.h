#pragma once

#include <functional>

class QLineEdit;

namespace tavorn {

// Return (or Enter) in `field` runs `action` and goes no further: a sheet's
// default button ("Listo") would otherwise take the key as well and close
// the sheet while the field's action starts.
void onFieldReturn(QLineEdit *field, std::function<void()> action);

} // namespace tavorn
