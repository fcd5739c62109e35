/*
 * Serves logos from memory, then from disk, then from the network. A miss in image() starts a
 * detached download that ends in finish(), which either records a failure or stores the picture
 * and emits imageArrived. An address is in the loading set from load() until finish(), and the
 * failure records hold back repeated requests from repaints.
 */
#include "ui/product/ProductLogo.h"

#include "backend/CacheFile.h"
#include "backend/LogoImage.h"
#include "backend/TestBuild.h"
#include "platform/DetachedTask.h"
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tavorn {

ProductLogo &ProductLogo::shared()
{
    // Created on first use and owned by the application object, so the first call must come after
    // that object exists and the reference must not outlive it.
    static ProductLogo *logos
        = new ProductLogo(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/Tavorn/logos"_s,
                          TestBuild::isActive(), Clock::system(), qApp);
    return *logos;
}

ProductLogo::ProductLogo(QString folder, bool allowLoopbackHttp, Clock &clock, QObject *parent)
    : QObject(parent),
      m_folder(std::move(folder)),
      m_http(new HttpClient({.allowLoopbackHttp = allowLoopbackHttp,
                             .redirects = HttpRules::Redirects::noLessSafe,
                             .idleTimeout = std::chrono::seconds(60),
                             .maxBytes = LogoImage::maxBytes},
                            this)),
      m_clock(clock)
{ }

void ProductLogo::setAllowLoopbackHttp(bool allow)
{
    m_http->setAllowLoopbackHttp(allow);
}

QString ProductLogo::fileName(const QString &address)
{
    const QByteArray digest = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(16).toHex()) + u".png"_s;
}

QString ProductLogo::file(const QString &address) const
{
    return QDir(m_folder).filePath(fileName(address));
}

void ProductLogo::ensureFolder()
{
    if (m_folderMade)
        return;
    // Set before the attempt, so the folders are requested once per cache object whatever the
    // outcome.
    m_folderMade = true;
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // The root is the shared cache location when the folder lies below it, as in the shared
    // instance. Otherwise it is the folder's parent: "/tmp/x/logos" gives "/tmp/x".
    const QString root = m_folder.startsWith(caches + u'/') ? caches : QFileInfo(m_folder).absolutePath();
    CacheFile::makePrivateFolders(root, m_folder);
}

bool ProductLogo::hasFailed(const QString &address) const
{
    if (m_refused.contains(address))
        return true;
    const auto failed = m_failedAt.constFind(address);
    // The bound is exclusive: a failure at 10:00:00 still counts at 10:00:59 and no longer at
    // 10:01:00.
    return failed != m_failedAt.constEnd()
        && m_clock.now() < failed->addMSecs(std::chrono::milliseconds(retryAfter).count());
}

std::optional<QImage> ProductLogo::image(const QString &address)
{
    if (const auto it = m_images.constFind(address); it != m_images.constEnd())
        return *it;
    // Nothing new can be on disk while a download runs or soon after one
    // failed.
    if (m_loading.contains(address) || hasFailed(address))
        return std::nullopt;
    ensureFolder();
    QFile cached(file(address));
    // The size is checked before reading, so an oversized file is never loaded. A missing file has
    // size 0 and fails to open; that, or content that does not decode, leads on to the download.
    if (cached.size() <= LogoImage::maxBytes && cached.open(QIODevice::ReadOnly)) {
        if (const auto decoded = LogoImage::decode(cached.readAll())) {
            m_images.insert(address, *decoded);
            return decoded;
        }
    }
    load(address);
    return std::nullopt;
}

void ProductLogo::load(const QString &address)
{
    if (m_loading.contains(address) || hasFailed(address))
        return;
    const QUrl url(address, QUrl::StrictMode);
    if (!m_http->mayFetch(url)) {
        // Recorded without a time, so unlike a failed download this address is not tried again
        // later.
        m_refused.insert(address);
        return;
    }
    m_failedAt.remove(address);
    // Marked before the task starts, so a repaint during the download cannot start a second one.
    m_loading.insert(address);
    startDetached(this, download(address, url), logFailure(u"no se pudo descargar un logo"_s));
}

QCoro::Task<void> ProductLogo::download(QString address, QUrl url)
{
    // The cache may be destroyed while the request is awaited. Address and URL are taken by value,
    // so they live in the coroutine itself, and this pointer tells whether finish() can still be
    // called.
    QPointer self(this);
    QByteArray body;
    try {
        // A plain GET: no credentials, no cookies, nothing of the backend's.
        const HttpAnswer answer = co_await m_http->get(url);
        // Any other status leaves the body empty, as an exception does, and finish() decides by
        // decoding alone.
        if (answer.status == 200)
            body = answer.body;
    } catch (...) {
        // A logo that cannot be fetched is one that failed.
    }
    if (self)
        finish(address, body);
}

void ProductLogo::finish(const QString &address, const QByteArray &body)
{
    // Cleared on both outcomes; otherwise a failed address would count as loading forever and
    // never be retried.
    m_loading.remove(address);
    const auto decoded = LogoImage::decode(body);
    if (!decoded) {
        m_failedAt.insert(address, m_clock.now());
        return;
    }
    ensureFolder();
    CacheFile::write(body, file(address));
    m_images.insert(address, *decoded);
    // Emitted last, so a badge that asks for the image in response finds it in memory.
    Q_EMIT imageArrived(address);
}

} // namespace tavorn
