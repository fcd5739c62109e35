#include "ui/product/ProductLogo.h"

#include "backend/CacheFile.h"
#include "backend/ImageCache.h"
#include "backend/TestBuild.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkReply>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavorn {

ProductLogo &ProductLogo::shared()
{
    static ProductLogo *logos
        = new ProductLogo(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/Tavorn/logos"_s,
                          TestBuild::isActive(), qApp);
    return *logos;
}

ProductLogo::ProductLogo(QString folder, bool allowLoopbackHttp, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_allowLoopbackHttp(allowLoopbackHttp)
{
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_network.setCookieJar(nullptr);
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
    m_folderMade = true;
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString root = m_folder.startsWith(caches + u'/') ? caches : QFileInfo(m_folder).absolutePath();
    CacheFile::makePrivateFolders(root, m_folder);
}

std::optional<QImage> ProductLogo::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMB);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> ProductLogo::image(const QString &address)
{
    if (const auto it = m_images.constFind(address); it != m_images.constEnd())
        return *it;
    // Nothing new can be on disk while a download runs or after one failed.
    if (m_loading.contains(address) || m_failed.contains(address))
        return std::nullopt;
    ensureFolder();
    QFile cached(file(address));
    if (cached.size() <= maxBytes && cached.open(QIODevice::ReadOnly)) {
        if (const auto decoded = decode(cached.readAll())) {
            m_images.insert(address, *decoded);
            return decoded;
        }
    }
    load(address);
    return std::nullopt;
}

void ProductLogo::load(const QString &address)
{
    if (m_loading.contains(address) || m_failed.contains(address))
        return;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !ImageCache::isAllowed(url, m_allowLoopbackHttp)) {
        m_failed.insert(address);
        return;
    }
    m_loading.insert(address);
    // A plain GET: no credentials, no cookies, nothing of the backend's.
    QNetworkRequest request(url);
    request.setTransferTimeout(60'000);
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = reply->error() == QNetworkReply::NoError && status == 200
            && ImageCache::isAllowed(reply->url(), m_allowLoopbackHttp);
        finish(address, ok ? reply->readAll() : QByteArray(), ok);
    });
}

void ProductLogo::finish(const QString &address, const QByteArray &body, bool ok)
{
    m_loading.remove(address);
    const auto decoded = ok && body.size() <= maxBytes ? decode(body) : std::nullopt;
    if (!decoded) {
        m_failed.insert(address);
        return;
    }
    ensureFolder();
    CacheFile::write(body, file(address));
    m_images.insert(address, *decoded);
    Q_EMIT imageArrived(address);
}

std::optional<QByteArray> ProductLogo::png(const QImage &image, int side)
{
    if (image.isNull() || side <= 0)
        return std::nullopt;
    const int square = std::min(image.width(), image.height());
    const QImage cropped = image.copy((image.width() - square) / 2, (image.height() - square) / 2, square, square);
    if (cropped.isNull())
        return std::nullopt;
    QImage scaled(side, side, QImage::Format_RGBA8888_Premultiplied);
    if (scaled.isNull())
        return std::nullopt;
    scaled.fill(Qt::transparent);
    {
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, side, side), cropped);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !scaled.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

} // namespace tavorn
