#include "design/DesignImageCache.h"

#include <QCoreApplication>
#include <QFuture>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace tavorn {

DesignImageCache &DesignImageCache::shared()
{
    static DesignImageCache *cache = [] {
        auto *made = new DesignImageCache(defaultBudget, QCoreApplication::instance());
        return made;
    }();
    return *cache;
}

DesignImageCache::DesignImageCache(qsizetype budgetBytes, QObject *parent) : QObject(parent), m_pictures(budgetBytes)
{
    // Decoding a few large PNGs at once keeps the cores other work needs.
    m_pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount() / 2, 4));
}

DesignImageCache::~DesignImageCache()
{
    m_pool.waitForDone();
}

QImage DesignImageCache::find(const QUrl &url)
{
    const QImage *picture = m_pictures.object(url);
    return picture ? *picture : QImage();
}

void DesignImageCache::insert(const QUrl &url, const QImage &image)
{
    if (image.isNull())
        return;
    // QCache drops an object that is larger than its budget at once.
    m_pictures.insert(url, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

void DesignImageCache::setBudget(qsizetype bytes)
{
    m_pictures.setMaxCost(bytes);
}

void DesignImageCache::read(const QUrl &url, std::function<void(const QImage &)> done)
{
    ++m_readsStarted;
    QtConcurrent::run(&m_pool, [url] {
        return decode(url);
    }).then(this, [this, url, done = std::move(done)](const QImage &image) {
        insert(url, image);
        if (done)
            done(image);
    });
}

void DesignImageCache::scale(const QImage &image, QSize size, std::function<void(const QImage &)> done)
{
    QtConcurrent::run(&m_pool, [image, size] {
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }).then(this, [done = std::move(done)](const QImage &scaled) {
        if (done)
            done(scaled);
    });
}

void DesignImageCache::waitForReads()
{
    // A result is handed over through the event loop; a read handed over
    // may start one scaling, which starts nothing new: two rounds suffice.
    for (int round = 0; round < 2; ++round) {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QImage DesignImageCache::decode(const QUrl &url)
{
    QString path;
    if (url.isLocalFile())
        path = url.toLocalFile();
    else if (url.scheme() == u"qrc"_s)
        path = u":"_s + url.path();
    else
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Premultiplied pixels are drawn as they are; any other format would be
    // converted on the main thread at every paint.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

} // namespace tavorn
