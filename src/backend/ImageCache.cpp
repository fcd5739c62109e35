/*
 * Downloads and decodes pictures, remembering the outcome for each address. An accepted address
 * sits in m_loading until finish() moves it to m_images or m_failed; a refused one goes straight
 * to m_failed. Only decode() runs on a pool thread, and it touches none of these members.
 */
#include "backend/ImageCache.h"

#include "backend/ImageDecoding.h"
#include "backend/TestBuild.h"
#include "platform/DetachedTask.h"
#include "platform/HttpClient.h"
#include "platform/NetworkError.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

std::optional<QImage> decode(const QByteArray &bytes)
{
    return ImageDecoding::decode(bytes, ImageCache::allocationLimitMB);
}

} // namespace

ImageCache &ImageCache::shared()
{
    // The application object owns the cache, so the first call has to come after that object
    // exists.
    static ImageCache *cache = new ImageCache(qApp);
    return *cache;
}

ImageCache::ImageCache(QObject *parent)
    : QObject(parent),
      m_http(new HttpClient({.allowLoopbackHttp = TestBuild::isActive(),
                             .redirects = HttpRules::Redirects::noLessSafe,
                             .idleTimeout = std::chrono::seconds(60),
                             .maxBytes = maxBytes},
                            this))
{ }

void ImageCache::setAllowLoopbackHttp(bool allow)
{
    // Addresses already in m_failed stay there, so the new setting affects only those not yet
    // tried.
    m_http->setAllowLoopbackHttp(allow);
}

std::optional<QImage> ImageCache::image(const QUrl &url) const
{
    const auto it = m_images.constFind(url);
    if (it == m_images.constEnd())
        return std::nullopt;
    return *it;
}

bool ImageCache::needsLoad(const QUrl &url) const
{
    return !m_images.contains(url) && !m_loading.contains(url) && !m_failed.contains(url);
}

void ImageCache::load(const QUrl &url, QObject *context, std::function<void()> then)
{
    // For an address already stored, loading or failed, `then` is neither run nor kept.
    if (!needsLoad(url))
        return;
    if (!m_http->mayFetch(url)) {
        m_failed.insert(url);
        return;
    }
    // Marked first because download() can run up to its first suspension within the call, and
    // finish() must find the mark to remove.
    m_loading.insert(url);
    startDetached(this, download(url, context, std::move(then)), logFailure(u"no se pudo descargar una imagen"_s));
}

QCoro::Task<void> ImageCache::download(QUrl url, QPointer<QObject> context, std::function<void()> then)
{
    // The cache may be destroyed while the coroutine is suspended, so its members are touched only
    // after checking this pointer.
    QPointer self(this);
    std::optional<QImage> image;
    try {
        image = co_await fetch(url);
    } catch (...) {
        // Whatever went wrong, the address is one that failed.
    }
    if (self)
        finish(url, image, context, then);
}

QCoro::Task<std::optional<QImage>> ImageCache::fetch(QUrl url)
{
    QPointer self(this);
    QByteArray body;
    try {
        // Any body that decodes is taken, whatever the status: an error page
        // simply does not decode.
        body = (co_await m_http->get(url)).body;
    } catch (const NetworkError &) {
        // A failed download becomes the same empty result as a body that does not decode.
        co_return std::nullopt;
    }
    if (!self || body.isEmpty())
        co_return std::nullopt;
    // The pool thread gets its own QByteArray, which shares the bytes by reference count, and the
    // main thread stays free during decoding.
    co_return co_await QtConcurrent::run(decode, body);
}

void ImageCache::finish(const QUrl &url, std::optional<QImage> image, QPointer<QObject> context,
                        const std::function<void()> &then)
{
    m_loading.remove(url);
    if (!image) {
        m_failed.insert(url);
        return;
    }
    // Stored before `then` runs, so the callback can already fetch the picture through image().
    m_images.insert(url, *image);
    if (context && then)
        then();
}

} // namespace tavorn
