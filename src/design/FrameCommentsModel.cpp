/*
 * Sorts a frame's threads into the list, the pins and the numbers that join them. Everything is
 * worked out in one pass from the arguments and no state is kept, so a changed switch or thread
 * means calling of() again.
 */
#include "design/FrameCommentsModel.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

std::optional<int> FrameCommentsModel::number(const QString &commentID) const
{
    const auto found = numbers.constFind(commentID);
    if (found == numbers.cend())
        return std::nullopt;
    return *found;
}

FrameCommentsModel FrameCommentsModel::of(const QList<DesignState::Thread> &threads, bool showResolved)
{
    FrameCommentsModel model;
    QList<DesignState::Thread> resolved;
    for (const DesignState::Thread &thread : threads) {
        if (!thread.comment.isResolved())
            model.listed.append(thread);
        else
            resolved.append(thread);
    }
    model.showsResolvedToggle = !resolved.isEmpty();
    // Tested before the resolved threads are appended: a frame with nothing but hidden resolved
    // threads gets this text and the switch together.
    if (model.listed.isEmpty() && (resolved.isEmpty() || !showResolved))
        model.emptyText
            = u"Sin comentarios en este marco. Usa «Comentar aquí» para elegir un punto, o escribe abajo."_s;
    if (showResolved)
        model.listed.append(resolved);

    for (const DesignState::Thread &thread : threads) {
        if (thread.comment.isResolved() && !showResolved)
            continue;
        if (const std::optional<QPointF> point = thread.comment.offset())
            model.pins.append({thread.comment, *point});
    }
    // Numbers count the pins shown, so the switch can change them. With a newer open pin A and an
    // older resolved pin B, A is 1 while B is hidden; once shown, B is 1 and A is 2. Equal times
    // keep the input order.
    std::stable_sort(model.pins.begin(), model.pins.end(),
                     [](const FramePin &a, const FramePin &b) { return a.comment.createdAt < b.comment.createdAt; });
    for (qsizetype i = 0; i < model.pins.size(); ++i)
        model.numbers.insert(model.pins[i].comment.id, int(i) + 1);
    return model;
}

} // namespace tavorn
