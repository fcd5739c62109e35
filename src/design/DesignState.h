#pragma once

#include "app/Observed.h"
#include "design/DesignFileState.h"
#include "design/FigmaEndpoints.h"
#include "model/FigmaFileRef.h"

#include "platform/FlowScope.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;
class FigmaClient;
class HttpClient;

// The loaded state of each linked Figma file, keyed by file key, and the
// files whose load runs now (one load per file at a time). A load reads the
// file (decoded on another thread), its comments and its newest version
// together, then the PNGs of frames that have none on disk, 40 ids a
// request. PNGs live under the cache folder's Tavorn/figma/<key>/<version>/,
// only the current version's folder is kept, and nothing is written or
// deleted outside the file's own folder.
class DesignState final : public QObject
{
    Q_OBJECT
public:
    using FilesByKey = QHash<QString, DesignFileState>;

    // A root comment of a frame with its replies, oldest first.
    struct Thread
    {
        FigmaComment comment;
        QList<FigmaComment> replies;
        friend bool operator==(const Thread &, const Thread &) = default;
    };
    // A frame of a linked file whose name cites a page code.
    struct FrameCitation
    {
        FigmaFileRef file;
        FigmaFrame frame;
        friend bool operator==(const FrameCitation &, const FrameCitation &) = default;
    };

    // A file is fetched again unforced only this long after its last attempt.
    static constexpr qint64 freshSeconds = 300;
    static constexpr qsizetype imageBatch = 40;

    explicit DesignState(AppState &state);
    ~DesignState() override;

    const FigmaEndpoints &endpoints() const { return m_endpoints; }
    void setEndpoints(FigmaEndpoints endpoints);
    // <cache folder>/Tavorn/figma.
    static QString cacheRoot();

    TAVORN_OBSERVED(FilesByKey, design, setDesign);
    TAVORN_OBSERVED(QSet<QString>, designLoading, setDesignLoading);

    // Loads one file unless no account is connected, it is loading, or
    // (unforced) its last attempt is under five minutes old. Never throws:
    // a failure is the file's `error` (Figma refusing the token too: no
    // account is forgotten but by the user).
    QCoro::Task<void> loadDesign(QString key, bool force);
    // The selected product's files, one after another, unforced.
    QCoro::Task<void> loadAllDesign();
    // Stores the date (the loaded file's last change when none) as the
    // version the person has seen.
    void markSeen(const QString &key, const std::optional<QDateTime> &date = std::nullopt);
    // Whether the loaded file changed more than a second after the seen date.
    bool changedSinceSeen(const QString &key) const;
    // Empties every file's state and drops the answers of loads still
    // running: another account is connected.
    void forgetForNewAccount();

    // The PNG of a frame: <root>/<key>/<version>/<id with ":"→"-", ";"→"_">.png;
    // nothing when key, version or mapped id is not one [A-Za-z0-9_-] name.
    static std::optional<QString> imagePath(const FigmaFile &file, const QString &frameID,
                                            const QString &root = cacheRoot());
    // The frames whose PNG exists; deletes the file's folders of other versions.
    static QHash<QString, QUrl> cachedImages(const FigmaFile &file, const QString &root = cacheRoot());

    // Comments. The queries read the state as it is; files not loaded give
    // nothing.
    QList<Thread> threads(const QString &key, const QString &frameID) const;
    // Unresolved roots on the frame.
    int commentCount(const QString &key, const QString &frameID) const;
    // Frames of the selected product's linked files citing `code` ("S-7").
    QList<FrameCitation> designFrames(const QString &code) const;
    // Posts a comment (a reply, a pin on a frame, or on the file) and adds
    // Figma's copy to the loaded comments. A blank message or no account
    // sends nothing; no connection throws "Comentar necesita conexión a
    // internet.", other failures the client's error.
    QCoro::Task<void> postComment(QString message, QString key, std::optional<QString> frameID,
                                  std::optional<QPointF> point, std::optional<QString> replyTo);

Q_SIGNALS:
    void designChanged();
    void designLoadingChanged();

private:
    std::optional<QDateTime> seenDate(const QString &key) const;
    // The scope of a load: it ends with the session or when another
    // account is connected.
    CancellationToken loadScope() const;
    QCoro::Task<void> loadImages(FigmaFile file, FigmaClient client, CancellationToken scope);
    // Writes one frame's PNG when the download is a 2xx PNG.
    QCoro::Task<void> downloadImage(FigmaFile file, QString frameID, QUrl address, CancellationToken scope);
    // The new-comment notifications of a loaded file.
    void notifyDesign(const QString &key);
    void setFileState(const QString &key, DesignFileState state);
    void setLoading(const QString &key, bool loading);

    AppState &m_state;
    FigmaEndpoints m_endpoints;
    HttpClient *m_images; // child
    // Ended when another account is connected: loads of an older one drop
    // their answers.
    FlowScope m_account;
};

} // namespace tavorn
