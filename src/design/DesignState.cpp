/*
 * Loads the linked Figma files into an observed map and keeps their frame pictures on disk.
 * loadDesign() drives a load: it fetches file, comments and newest version, matches the frames
 * with the PNGs already stored, publishes the state, then lets loadImages() and downloadImage()
 * bring the missing pictures one by one. A load can resume after the object is gone or the account
 * has changed, so members are touched again only after testing the QPointer, and new data is
 * stored only after testing the cancellation scope too. Seen dates live apart from that map, in
 * the settings.
 */
#include "design/DesignState.h"

#include "home/VisitsState.h"

#include "app/AppState.h"
#include "backend/CacheFile.h"
#include "design/FigmaClient.h"
#include "home/VisitsState.h"
#include "platform/Dates.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "services/connections/ConnectionsState.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr qint64 maxImageBytes = 20 * 1024 * 1024;

// One settings entry per file: key "abc" is stored as "figmaSeen.abc". Another prefix would orphan
// the dates already stored.
QString seenKey(const QString &key)
{
    return u"figmaSeen."_s + key;
}

// One folder or file name that cannot climb out of its folder.
bool isPlainName(const QString &name)
{
    // Without dot and slash in the set, ".." and nested paths fail, and so does an empty name. \z,
    // unlike $, also refuses a trailing newline.
    static const QRegularExpression rule(u"\\A[A-Za-z0-9_-]{1,200}\\z"_s);
    return rule.match(name).hasMatch();
}

// <root>/<key>/, when the key can name a folder.
std::optional<QString> fileFolder(const QString &root, const QString &key)
{
    if (!isPlainName(key))
        return std::nullopt;
    // The trailing slash matters to liesUnder(): with it, the folder of "abc" is no prefix of a
    // path in the folder of "abcd".
    return QDir::cleanPath(root) + u'/' + key + u'/';
}

// Whether `path` lies strictly inside the file's folder.
bool liesUnder(const QString &path, const QString &folder)
{
    // cleanPath() resolves ".." in the text alone, without looking at the disk, and drops a
    // trailing slash, so the folder itself does not count as lying under itself.
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(folder) && clean.size() > folder.size();
}

bool isPNG(const QByteArray &bytes)
{
    // Tests the eight signature bytes only, enough to tell a picture from an error page; the rest
    // of the image is not checked.
    return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

// Rethrows the stored exception to get its type back, so `error` must not be null. Being offline
// is tested first because it has its own text.
QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return AppState::isOffline(failure) ? u"Sin conexión."_s : messageOf(failure);
    } catch (...) {
        return u"Figma ha respondido con un error (0)."_s;
    }
}

bool writeImage(const QString &root, const QByteArray &png, const QString &target)
{
    // The version's folder may not exist before its first picture, so the folders are made before
    // the write.
    CacheFile::makePrivateFolders(root, QFileInfo(target).path());
    return CacheFile::write(png, target);
}

QStringList missingImages(const FigmaFile &file, const QHash<QString, QUrl> &images)
{
    QStringList ids;
    for (const FigmaFrame &frame : file.frames()) {
        if (!images.contains(frame.id))
            ids.append(frame.id);
    }
    return ids;
}

} // namespace

// m_images is built from m_endpoints, so m_endpoints has to stay declared before it in the class.
DesignState::DesignState(AppState &state)
    : QObject(&state),
      m_state(state),
      m_endpoints(FigmaEndpoints::main()),
      m_images(new HttpClient({.allowLoopbackHttp = m_endpoints.allowLoopbackHttp,
                               .redirects = HttpRules::Redirects::noLessSafe,
                               .idleTimeout = std::chrono::seconds(60),
                               .maxBytes = maxImageBytes},
                              this))
{ }

DesignState::~DesignState() = default;

void DesignState::setEndpoints(FigmaEndpoints endpoints)
{
    m_endpoints = std::move(endpoints);
    // Reads the member, since the parameter has been moved from. API clients are built from
    // m_endpoints for each load or post, so only the long-lived picture client needs telling.
    m_images->setAllowLoopbackHttp(m_endpoints.allowLoopbackHttp);
}

QString DesignState::cacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/Tavorn/figma"_s;
}

void DesignState::setFileState(const QString &key, DesignFileState state)
{
    // Changes a copy and hands it to the observed setter. downloadImage() edits the map in place
    // instead and has to emit the signal itself.
    FilesByKey files = m_design;
    files.insert(key, std::move(state));
    setDesign(std::move(files));
}

void DesignState::forgetForNewAccount()
{
    // The scope ends before the map is emptied, so a load of the old account that resumes later
    // finds its token cancelled and cannot put its file back.
    m_account.end();
    setDesign({});
}

CancellationToken DesignState::loadScope() const
{
    return CancellationToken::either(m_account.token(), m_state.sessionScope());
}

QCoro::Task<void> DesignState::loadDesign(QString key, bool force)
{
    QPointer self(this);
    const std::optional<QString> token = m_state.connections().figmaToken();
    if (!token || m_designLoading.contains(key))
        co_return;
    const QDateTime now = m_state.clock().now();
    // A failed attempt sets fetchedAt too, so it also holds back unforced loads. Fetched at
    // 12:00:00, a call at 12:04:59 returns here and one at 12:05:00 loads.
    if (const std::optional<QDateTime> fetched = m_design.value(key).fetchedAt;
        !force && fetched && fetched->msecsTo(now) < freshSeconds * 1000) {
        co_return;
    }
    // No co_await lies between the test of m_designLoading and this line, so two calls for one key
    // cannot both start. Every return below that still has the object takes the key out again; a
    // key left behind would block even forced loads.
    setLoading(key, true);
    // Taken before any request goes out: a scope taken after an await could belong to the next
    // account and let the old one's answers through.
    const CancellationToken scope = loadScope();
    const FigmaClient client(*token, m_endpoints);
    // Starting from the previous state keeps the old file, comments and pictures beside the error
    // when the new load fails.
    DesignFileState copy = m_design.value(key);

    // A QCoro task starts running when it is called, so the three requests are under way together
    // and the awaits below merely collect them.
    QCoro::Task<FigmaFile> fileRequest = client.file(key);
    QCoro::Task<QList<FigmaComment>> commentsRequest = client.comments(key);
    QCoro::Task<std::optional<FigmaVersion>> versionRequest = client.lastVersion(key);
    std::optional<FigmaFile> file;
    std::exception_ptr fileError;
    try {
        file = co_await std::move(fileRequest);
    } catch (...) {
        // Kept for later, so that the scope is tested first and a failure belonging to a replaced
        // account is not shown.
        fileError = std::current_exception();
    }
    std::optional<QList<FigmaComment>> comments;
    try {
        // A failure here does not fail the load: `comments` stays empty and the list of the
        // previous load is kept.
        comments = co_await std::move(commentsRequest);
    } catch (...) { }
    std::optional<FigmaVersion> version;
    try {
        version = co_await std::move(versionRequest);
    } catch (...) { }
    if (!self)
        co_return;
    if (scope.isCancelled()) {
        // Answers for an account that was replaced or signed out meanwhile.
        setLoading(key, false);
        co_return;
    }

    copy.fetchedAt = m_state.clock().now();
    if (fileError) {
        // A refused token is said; the account stays until the user
        // replaces or removes it.
        copy.error = failureText(fileError);
        setFileState(key, std::move(copy));
        setLoading(key, false);
        co_return;
    }
    // Thousands of frames are thousands of file checks, and an older
    // version's folder is deleted: off the main thread.
    QHash<QString, QUrl> cached = co_await QtConcurrent::run(cachedImages, *file, cacheRoot());
    if (!self)
        co_return;
    if (scope.isCancelled()) {
        setLoading(key, false);
        co_return;
    }
    copy.file = file;
    if (comments)
        copy.comments = std::move(*comments);
    // Unlike the comments, an unknown version clears the old name, which might not belong to the
    // file just read.
    copy.lastVersionBy = version ? version->user : std::nullopt;
    copy.error.reset();
    // The first load of a file counts as seen, so a newly linked file does not show as changed.
    // Later loads leave the date alone.
    if (!seenDate(key))
        markSeen(key, file->lastModified);
    copy.images = std::move(cached);
    // Read again from the map, after markSeen(): the flag may have flipped since `copy` was taken,
    // and writing the old value back would undo that.
    copy.seenChanged = m_design.value(key).seenChanged;
    // Published before the downloads, so names, comments and stored pictures are there while the
    // missing ones arrive. The key stays in the loading set until loadImages() ends.
    setFileState(key, std::move(copy));
    notifyDesign(key);
    co_await loadImages(*file, client, scope);
    if (self)
        setLoading(key, false);
}

void DesignState::setLoading(const QString &key, bool loading)
{
    QSet<QString> keys = m_designLoading;
    if (loading)
        keys.insert(key);
    else
        keys.remove(key);
    setDesignLoading(keys);
}

QCoro::Task<void> DesignState::loadAllDesign()
{
    QPointer self(this);
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        co_return;
    // The files shown are the selected product's: another selected stops
    // the round.
    const CancellationToken productScope = m_state.productScope();
    // `product` is this coroutine's own copy, so the list outlives the awaits. A file that fails
    // keeps its error in its state and the round goes on.
    for (const FigmaFileRef &file : product->figmaFiles) {
        co_await loadDesign(file.key, false);
        if (!self || productScope.isCancelled())
            co_return;
    }
}

QCoro::Task<void> DesignState::loadImages(FigmaFile file, FigmaClient client, CancellationToken scope)
{
    QPointer self(this);
    const QStringList ids = missingImages(file, m_design.value(file.key).images);
    // With 95 missing ids the batches start at 0, 40 and 80 and hold 40, 40 and 15. A failed
    // request ends the round; the next load asks again for what is still not on disk.
    for (qsizetype start = 0; start < ids.size(); start += imageBatch) {
        QHash<QString, QUrl> addresses;
        try {
            addresses = co_await client.images(file.key, ids.mid(start, imageBatch));
        } catch (...) {
            co_return;
        }
        if (!self || scope.isCancelled())
            co_return;
        for (auto it = addresses.cbegin(); it != addresses.cend(); ++it) {
            co_await downloadImage(file, it.key(), it.value(), scope);
            if (!self || scope.isCancelled())
                co_return;
        }
    }
}

QCoro::Task<void> DesignState::downloadImage(FigmaFile file, QString frameID, QUrl address, CancellationToken scope)
{
    QPointer self(this);
    const std::optional<QString> target = imagePath(file, frameID);
    const std::optional<QString> folder = fileFolder(cacheRoot(), file.key);
    // Tested before the download, so a key, version or id that cannot be a file name costs no
    // request.
    if (!target || !folder || !liesUnder(*target, *folder))
        co_return;
    HttpAnswer answer;
    try {
        // The address is Figma's own signed download: it takes no token.
        answer = co_await m_images->get(address);
    } catch (...) {
        co_return;
    }
    if (!self || scope.isCancelled())
        co_return;
    // An error page (an expired address answers 403 with XML) is no image.
    if (answer.status < 200 || answer.status > 299 || !isPNG(answer.body))
        co_return;
    // Writing syncs the file to the disk, which can take tens of
    // milliseconds on a busy one: never on the main thread.
    const bool written = co_await QtConcurrent::run(writeImage, cacheRoot(), answer.body, *target);
    if (!self || scope.isCancelled() || !written)
        co_return;
    // In place: a file of thousands of frames would copy its image map for
    // every frame otherwise.
    const auto state = m_design.find(file.key);
    if (state == m_design.end())
        co_return;
    state->images.insert(frameID, QUrl::fromLocalFile(*target));
    // The insert above bypassed setDesign(), so observers are told by hand.
    Q_EMIT designChanged();
}

std::optional<QString> DesignState::imagePath(const FigmaFile &file, const QString &frameID, const QString &root)
{
    // "12:34" becomes "12-34" and "I5:1;2:3" becomes "I5-1_2-3"; any other character outside the
    // plain set makes isPlainName() refuse the id below.
    const QString name = QString(frameID).replace(u':', u'-').replace(u';', u'_');
    const std::optional<QString> folder = fileFolder(root, file.key);
    if (!folder || !isPlainName(file.version) || !isPlainName(name))
        return std::nullopt;
    const QString path = *folder + file.version + u'/' + name + u".png"_s;
    if (!liesUnder(path, *folder))
        return std::nullopt;
    return path;
}

// Runs on a worker thread during a load, hence static and working only on its arguments. It first
// collects the current version's pictures, then clears everything else in the key's folder.
QHash<QString, QUrl> DesignState::cachedImages(const FigmaFile &file, const QString &root)
{
    QHash<QString, QUrl> images;
    const std::optional<QString> folder = fileFolder(root, file.key);
    if (!folder)
        return images;
    for (const FigmaFrame &frame : file.frames()) {
        const std::optional<QString> path = imagePath(file, frame.id, root);
        if (path && QFileInfo(*path).isFile())
            images.insert(frame.id, QUrl::fromLocalFile(*path));
    }
    const QDir keyFolder(*folder);
    // Hidden and System bring in dot files and broken links, which would otherwise stay behind. A
    // folder that does not exist lists nothing.
    for (const QFileInfo &entry :
         keyFolder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.fileName() == file.version || !liesUnder(entry.absoluteFilePath(), *folder))
            continue;
        // A link is removed itself, never followed.
        if (entry.isSymLink() || !entry.isDir())
            QFile::remove(entry.absoluteFilePath());
        else
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
    return images;
}

std::optional<QDateTime> DesignState::seenDate(const QString &key) const
{
    const std::optional<double> seconds = m_state.defaults().number(seenKey(key));
    if (!seconds)
        return std::nullopt;
    try {
        return ReferenceDate::fromSeconds(*seconds);
    } catch (const Json::DecodeError &) {
        // An unreadable date counts as none, so the next successful load stores a new one.
        return std::nullopt;
    }
}

void DesignState::markSeen(const QString &key, const std::optional<QDateTime> &date)
{
    std::optional<QDateTime> seen = date;
    if (!seen && m_design.value(key).file)
        seen = m_design.value(key).file->lastModified;
    if (!seen)
        return;
    m_state.defaults().setValue(seenKey(key), ReferenceDate::toSeconds(*seen));
    if (m_design.contains(key)) {
        DesignFileState state = m_design.value(key);
        // The date itself is in the settings, so the flag is flipped to give observers of the map
        // a change to react to. Its value means nothing by itself.
        state.seenChanged = !state.seenChanged;
        setFileState(key, std::move(state));
    }
}

bool DesignState::changedSinceSeen(const QString &key) const
{
    // Binding the reference to a member of the temporary that value() returns keeps that temporary
    // alive to the end of the function.
    const std::optional<FigmaFile> &file = m_design.value(key).file;
    const std::optional<QDateTime> seen = seenDate(key);
    if (!file || !seen)
        return false;
    // Exactly 1000 ms later is still unchanged, 1001 ms is changed; a file date before the seen
    // one gives a negative number and so false.
    return seen->msecsTo(file->lastModified) > 1000;
}

void DesignState::notifyDesign(const QString &key)
{
    m_state.visits().notifyDesign(key);
}

} // namespace tavorn
