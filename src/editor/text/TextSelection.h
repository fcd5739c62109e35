#pragma once

#include <QString>

namespace tavorn {

// A selection in UTF-16 units of the text; the caret when length is 0.
struct TextSelection
{
    int location = 0;
    int length = 0;

    int end() const { return location + length; }
    bool operator==(const TextSelection &) const = default;
};

// One replacement of the text: `length` characters at `start` give way to
// `replacement`, and `selection` is selected afterwards.
struct TextEdit
{
    int start = 0;
    int length = 0;
    QString replacement;
    TextSelection selection;

    bool operator==(const TextEdit &) const = default;
};

} // namespace tavorn
