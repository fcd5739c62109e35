#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

namespace tavorn {

class HttpClient;

// The pictures of inline images, downloaded once per address for the life of
// the process. A failed address is not tried again. Only https is fetched
// (plain http to this machine too, when a test build allows it), redirects
// never lead to a less safe address, bodies are capped and decoding is
// bounded, so a page cannot make the editor fetch from the local network or
// exhaust memory.
class ImageCache final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxBytes = 20 * 1024 * 1024;
    static constexpr int allocationLimitMB = 256;

    static ImageCache &shared();

    std::optional<QImage> image(const QUrl &url) const;
    // True when the address is neither downloaded, nor loading, nor failed.
    bool needsLoad(const QUrl &url) const;
    // True when the address could not be downloaded or decoded.
    bool isFailed(const QUrl &url) const { return m_failed.contains(url); }
    // Starts one download unless the address is known. `then` runs on the
    // main thread after the image has been stored, and only then (and not
    // when `context` is gone).
    void load(const QUrl &url, QObject *context, std::function<void()> then);

    // A test build (backend on this machine) also fetches plain http from
    // this machine.
    void setAllowLoopbackHttp(bool allow);

private:
    explicit ImageCache(QObject *parent = nullptr);
    QCoro::Task<void> download(QUrl url, QPointer<QObject> context, std::function<void()> then);
    QCoro::Task<std::optional<QImage>> fetch(QUrl url);
    void finish(const QUrl &url, std::optional<QImage> image, QPointer<QObject> context,
                const std::function<void()> &then);

    HttpClient *m_http; // child
    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_loading;
    QSet<QUrl> m_failed;
};

} // namespace tavorn
