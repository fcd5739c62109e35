#pragma once

#include "design/DesignState.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace tavorn {

// A thread's root comment pinned on the frame, and its point in frame units.
struct FramePin
{
    FigmaComment comment;
    QPointF point;
    friend bool operator==(const FramePin &, const FramePin &) = default;
};

// What the frame detail shows of a frame's threads: the pins on the picture
// (earliest first, numbered from 1), the threads of the column (open ones,
// then resolved ones when shown, each newest first) with the same numbers,
// whether the "Resueltos" switch exists, and the empty text.
struct FrameCommentsModel
{
    QList<FramePin> pins;
    QList<DesignState::Thread> listed;
    // Pinned root comment id → its pin number.
    QHash<QString, int> numbers;
    bool showsResolvedToggle = false;
    std::optional<QString> emptyText;

    std::optional<int> number(const QString &commentID) const;

    // `threads` as DesignState::threads gives them, newest first.
    static FrameCommentsModel of(const QList<DesignState::Thread> &threads, bool showResolved);
};

} // namespace tavorn
