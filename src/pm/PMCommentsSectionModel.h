#pragma once

#include "ai/PMJob.h"
#include "pm/PMComment.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

class AppState;

// What the comments section of a page shows: the AI's open comments on it
// and the place for its review, which is the running review's job row while
// any page is being reviewed.
struct PMCommentsSectionModel
{
    struct Comment
    {
        PMComment comment;
        // "«<quote>»"; none for an empty quote.
        std::optional<QString> quote;
        bool operator==(const Comment &) const = default;
    };

    // The header's count; none without comments.
    std::optional<qsizetype> count;
    // "Revisando…" or the invitation, shown only without comments.
    std::optional<QString> emptyLine;
    QList<Comment> comments;
    // The running review's job row in place of the review button.
    bool showsJobRow = false;
    QString reviewLabel;
    bool reviewEnabled = false;

    bool operator==(const PMCommentsSectionModel &) const = default;

    static PMCommentsSectionModel of(const AppState &state, const QUuid &pageID);

    // A review of some page runs: a running job titled "Revisar …".
    static bool reviewRuns(const std::optional<PMJob> &job);
    // The last job was this page's review and it ended with an error.
    static bool reviewFailed(const AppState &state, const QUuid &pageID);
    // The review button: reviews the page with Claude Code when it is ready,
    // else opens the AI settings to set it up.
    static void review(AppState &state, const QUuid &pageID);

    static inline const QString reviewing = u"Revisando…"_s;
    static inline const QString noComments = u"Sin comentarios. Te reviso la página si quieres."_s;
};

} // namespace tavorn
