#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

class HttpClient;

// The products' logos: decoded images kept in memory for the life of the
// process, the downloaded bytes kept under <Caches>/Tavorn/logos/ across
// launches, and each address downloaded at most once at a time.
//
// Only https is fetched (plain http to this machine too in a test build),
// with a client of its own that sends no cookies and no backend
// credentials; a body is capped and its decoding bounded, and an address
// that failed is not fetched again in the same run, so a repaint never sends
// a request.
class ProductLogo final : public QObject
{
    Q_OBJECT
public:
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

    void setAllowLoopbackHttp(bool allow);

Q_SIGNALS:
    // A logo became available; badges of that address repaint.
    void imageArrived(const QString &address);

private:
    void load(const QString &address);
    QCoro::Task<void> download(QString address, QUrl url);
    void finish(const QString &address, const QByteArray &body);
    void ensureFolder();

    QString m_folder;
    bool m_folderMade = false;
    HttpClient *m_http; // child
    QHash<QString, QImage> m_images;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
};

} // namespace tavorn
