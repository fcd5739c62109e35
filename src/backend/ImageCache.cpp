#include "backend/ImageCache.h"

#include "backend/TestBuild.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkReply>
#include <QtConcurrent>

namespace tavorn {

namespace {

std::optional<QImage> decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(ImageCache::allocationLimitMB);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool isLoopback(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

ImageCache &ImageCache::shared()
{
    static ImageCache *cache = new ImageCache(qApp);
    return *cache;
}

ImageCache::ImageCache(QObject *parent) : QObject(parent), m_allowLoopbackHttp(TestBuild::isActive())
{
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

bool ImageCache::isAllowed(const QUrl &url, bool allowLoopbackHttp)
{
    const QString scheme = url.scheme().toLower();
    if (url.host().isEmpty())
        return false;
    if (scheme == u"https")
        return true;
    return scheme == u"http" && allowLoopbackHttp && isLoopback(url.host());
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
    if (!needsLoad(url))
        return;
    if (!isAllowed(url, m_allowLoopbackHttp)) {
        m_failed.insert(url);
        return;
    }
    m_loading.insert(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(60'000);
    QNetworkReply *reply = m_network.get(request);
    QPointer<QObject> guard(context);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, guard, then] {
        reply->deleteLater();
        const bool allowedEnd = isAllowed(reply->url(), m_allowLoopbackHttp);
        // Any body that decodes is accepted, whatever the status: an error
        // page simply does not decode.
        if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
            finish(url, std::nullopt, guard, then);
            return;
        }
        const QByteArray bytes = reply->readAll();
        if (!allowedEnd || bytes.isEmpty() || bytes.size() > maxBytes) {
            finish(url, std::nullopt, guard, then);
            return;
        }
        auto *watcher = new QFutureWatcher<std::optional<QImage>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, url, guard, then] {
            watcher->deleteLater();
            finish(url, watcher->result(), guard, then);
        });
        watcher->setFuture(QtConcurrent::run(decode, bytes));
    });
}

void ImageCache::finish(const QUrl &url, std::optional<QImage> image, QPointer<QObject> context,
                        const std::function<void()> &then)
{
    m_loading.remove(url);
    if (!image) {
        m_failed.insert(url);
        return;
    }
    m_images.insert(url, *image);
    if (context && then)
        then();
}

} // namespace tavorn
