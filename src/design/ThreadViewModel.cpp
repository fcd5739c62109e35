/*
 * Flattens a thread into display-ready bubbles, first comment first and replies in the order
 * given. Ages are worked out against the caller's time, so they stay fixed until a new model is
 * made.
 */
#include "design/ThreadViewModel.h"

#include "platform/RelativeDate.h"

using namespace Qt::StringLiterals;

namespace tavorn {

ThreadViewModel ThreadViewModel::of(const FigmaComment &comment, const QList<FigmaComment> &replies,
                                    std::optional<int> number, bool highlighted, const QDateTime &now)
{
    ThreadViewModel model;
    // Only the first comment counts here; a resolved reply marks its own bubble and dims nothing.
    model.dimmed = comment.isResolved();
    model.highlighted = highlighted;
    const auto bubble = [&](const FigmaComment &shown, bool indented) {
        Bubble made;
        made.handle = shown.user.handle;
        made.age = RelativeDate::format(shown.createdAt, now);
        made.message = shown.message;
        // An empty number leaves the badge empty too.
        if (shown.id == comment.id)
            made.badge = number;
        made.resolved = shown.isResolved();
        made.indented = indented;
        return made;
    };
    model.bubbles.append(bubble(comment, false));
    for (const FigmaComment &reply : replies)
        model.bubbles.append(bubble(reply, true));
    return model;
}

QString ThreadViewModel::badgeHelp(int number)
{
    return u"Es el punto %1 del marco"_s.arg(number);
}

} // namespace tavorn
