#pragma once

#include "design/FigmaRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tavorn {

// What a comment thread beside a large frame shows: the first comment with
// its pin number, then its replies indented, each with author, age and text.
struct ThreadViewModel
{
    struct Bubble
    {
        QString handle;
        QString age; // "hace 3 horas"
        QString message;
        // The pin's number: only on the thread's first comment.
        std::optional<int> badge;
        bool resolved = false;
        bool indented = false;
        friend bool operator==(const Bubble &, const Bubble &) = default;
    };

    QList<Bubble> bubbles;
    // The whole thread is dimmed once its first comment is resolved.
    bool dimmed = false;
    bool highlighted = false;

    static ThreadViewModel of(const FigmaComment &comment, const QList<FigmaComment> &replies,
                              std::optional<int> number, bool highlighted, const QDateTime &now);
    static QString badgeHelp(int number);

    friend bool operator==(const ThreadViewModel &, const ThreadViewModel &) = default;
};

} // namespace tavorn
