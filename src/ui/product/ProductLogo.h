#pragma once

#include "platform/Clock.h"

#include <QCoroTask>
#include <QDateTime>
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
// credentials; a body is capped and its decoding bounded. An address whose
// download failed (offline, a refusal, no image) is asked again when a badge
// next wants it, at most once a minute, so repaints never flood the network;
// one that may never be fetched is never asked.
class ProductLogo final : public QObject
{
    Q_OBJECT
public:
    static ProductLogo &shared();

    // A cache over `folder`, created with owner-only access when first needed.
    explicit ProductLogo(QString folder, bool allowLoopbackHttp = false, Clock &clock = Clock::system(),
                         QObject *parent = nullptr);
    static constexpr auto retryAfter = std::chrono::minutes(1);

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
    // Failed and not to be asked again yet (or ever).
    bool hasFailed(const QString &address) const;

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
    QSet<QString> m_refused; // never fetched: not an address we may fetch
    QHash<QString, QDateTime> m_failedAt;
    Clock &m_clock;
};

} // namespace tavorn
