#pragma once

#include <QString>

namespace tavorn::Clipboard {

// Replaces the clipboard with plain text.
void copy(const QString &text);

// The same, marked as a secret so that clipboard managers of the desktop
// keep no history of it.
void copySecret(const QString &text);

// The secret mark's MIME type and value.
inline constexpr char secretHintType[] = "x-kde-passwordManagerHint";
inline constexpr char secretHintValue[] = "secret";

} // namespace tavorn::Clipboard
