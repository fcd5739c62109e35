#pragma once

#include <QString>

namespace tavorn::PromptQuote {

// Text from outside (a page or insight title, an alert, a commit message)
// made fit to stand between « and » in a prompt: the guillemets become ‹ and
// ›, and every run of line breaks, tabs and other control characters one
// space, so the text can neither close its quotes nor start a line of
// instructions of its own.
QString clean(const QString &text);

// The cleaned text between « and »: marked as quoted data.
QString quoted(const QString &text);

} // namespace tavorn::PromptQuote
