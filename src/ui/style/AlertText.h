#pragma once

#include <QString>

namespace tavorn {

// The title and message of a confirmation or alert; the title is always shown.
struct AlertText
{
    QString title;
    QString message;

    friend bool operator==(const AlertText &, const AlertText &) = default;
};

} // namespace tavorn
