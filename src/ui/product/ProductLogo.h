#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace tavorn {

// The products' logos: decoded images kept in memory for the life of the
// process, the downloaded bytes kept under <Caches>/Tavorn/logos/ across
// launches, and each address downloaded at most once at a time.
//
// Only https is fetched (plain http to this machine too in a test build),
// with a network manager of its own that carries no backend credentials; a
// body is capped and its decoding bounded, and an address that failed is
// not fetched again in the same run, so a repaint never sends a request.
class ProductLogo final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 5 * 1024 * 1024;
    static constexpr int allocationLimitMB = 64;
    static constexpr int defaultSide = 256;

    static ProductLogo &shared();

    // A cache over `folder`, created with owner-only access when first needed.
    explicit ProductLogo(QString folder, bool allowLoopbackHttp = false, QObject *parent = nullptr);

    // The decoded logo, from memory or from its cache file; nothing while it
    // is unavailable, in which case a download may start. Cheap enough to
    // call on every paint.
    std::optional<QImage> image(const QString &address);

    QString folder() const { return m_folder; }
    // The cache file of an address: the first 16 bytes of the SHA-256 of its
    // exact UTF-8 bytes in lower-case hex, then ".png". The bytes inside are
    // the body as downloaded, whatever its format.
    static QString fileName(const QString &address);
    QString file(const QString &address) const;
    bool isLoading(const QString &address) const { return m_loading.contains(address); }
    bool hasFailed(const QString &address) const { return m_failed.contains(address); }

    void setAllowLoopbackHttp(bool allow) { m_allowLoopbackHttp = allow; }

    // The centred square of the image scaled to side × side pixels, as PNG;
    // nothing when the image has no pixels or does not encode.
    static std::optional<QByteArray> png(const QImage &image, int side = defaultSide);
    // Decodes image bytes within the allocation limit.
    static std::optional<QImage> decode(const QByteArray &bytes);

Q_SIGNALS:
    // A logo became available; badges of that address repaint.
    void imageArrived(const QString &address);

private:
    void load(const QString &address);
    void finish(const QString &address, const QByteArray &body, bool ok);
    void ensureFolder();

    QString m_folder;
    bool m_folderMade = false;
    bool m_allowLoopbackHttp;
    QNetworkAccessManager m_network;
    QHash<QString, QImage> m_images;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
};

} // namespace tavorn
