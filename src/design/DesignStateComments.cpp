/*
 * Answers questions about the comments and frames already loaded, and posts new comments. The
 * queries work on the in-memory map and send no request, so their results are as old as the last
 * load. postComment() sends through a FigmaClient and then adds Figma's answer to the same map,
 * where the next threads() or commentCount() call finds it.
 */
#include "design/DesignState.h"

#include "app/AppState.h"
#include "design/FigmaClient.h"
#include "github/ReleaseText.h"
#include "services/connections/ConnectionsState.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Shared by threads() and commentCount(), so both agree on which comments open a thread.
bool isRootOn(const FigmaComment &comment, const QString &frameID)
{
    return !comment.parentID && comment.frameID() == frameID;
}

} // namespace

QList<DesignState::Thread> DesignState::threads(const QString &key, const QString &frameID) const
{
    const auto state = m_design.constFind(key);
    if (state == m_design.cend())
        return {};
    const QList<FigmaComment> &comments = state->comments;
    QList<Thread> threads;
    for (const FigmaComment &comment : comments) {
        if (isRootOn(comment, frameID))
            threads.append({comment, {}});
    }
    // Newest thread first, ties in the answer's order. This has to come before the index below,
    // which stores positions in the sorted list.
    std::stable_sort(threads.begin(), threads.end(),
                     [](const Thread &a, const Thread &b) { return a.comment.createdAt > b.comment.createdAt; });
    QHash<QString, qsizetype> threadOf;
    for (qsizetype i = 0; i < threads.size(); ++i)
        threadOf.insert(threads[i].comment.id, i);
    for (const FigmaComment &comment : comments) {
        if (!comment.parentID)
            continue;
        // Only this frame's roots are in the index, so replies to other frames' threads, or to a
        // root that is not loaded, are passed over.
        if (const auto thread = threadOf.constFind(*comment.parentID); thread != threadOf.cend())
            threads[*thread].replies.append(comment);
    }
    for (Thread &thread : threads) {
        std::stable_sort(thread.replies.begin(), thread.replies.end(),
                         [](const FigmaComment &a, const FigmaComment &b) { return a.createdAt < b.createdAt; });
    }
    return threads;
}

int DesignState::commentCount(const QString &key, const QString &frameID) const
{
    const auto state = m_design.constFind(key);
    if (state == m_design.cend())
        return 0;
    // threads() still lists resolved roots, so this count can be lower than the number of threads.
    return int(std::count_if(state->comments.cbegin(), state->comments.cend(), [&](const FigmaComment &comment) {
        return isRootOn(comment, frameID) && !comment.isResolved();
    }));
}

QList<DesignState::FrameCitation> DesignState::designFrames(const QString &code) const
{
    if (code.isEmpty())
        return {};
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        return {};
    QList<FrameCitation> citations;
    for (const FigmaFileRef &reference : product->figmaFiles) {
        const std::optional<FigmaFile> &file = m_design.value(reference.key).file;
        if (!file)
            continue;
        for (const FigmaFrame &frame : file->frames()) {
            // A frame is appended once however often its name cites the code. The result follows
            // the order of the linked files, then of each file's frames.
            if (ReleaseText::codes(frame.name).contains(code))
                citations.append({reference, frame});
        }
    }
    return citations;
}

QCoro::Task<void> DesignState::postComment(QString message, QString key, std::optional<QString> frameID,
                                           std::optional<QPointF> point, std::optional<QString> replyTo)
{
    QPointer self(this);
    const QString trimmed = message.trimmed();
    const std::optional<QString> token = m_state.connections().figmaToken();
    if (trimmed.isEmpty() || !token)
        co_return;
    const FigmaClient client(*token, m_endpoints);
    const CancellationToken scope = loadScope();
    FigmaComment posted;
    try {
        posted = co_await client.comment(key, trimmed, frameID, point, replyTo);
    } catch (const std::exception &error) {
        // Only the offline case gets a text of its own; the bare throw passes the rest on with
        // their type intact.
        if (AppState::isOffline(error))
            throw FigmaError(u"Comentar necesita conexión a internet."_s);
        throw;
    }
    // The comment is already at Figma by now; returning here just leaves it out of the local list.
    if (!self || scope.isCancelled() || !m_design.contains(key))
        co_return;
    // Read after the await, so what a load stored meanwhile is kept.
    DesignFileState state = m_design.value(key);
    state.comments.append(posted);
    setFileState(key, std::move(state));
}

} // namespace tavorn
