#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <functional>

namespace tavorn {

// The frame pictures read so far, shared by every DesignImage of the process
// (a card, a panel tile and the large canvas show one decoded copy). Pictures
// are read with QImageReader on a pool of their own and kept, by address,
// within a byte budget: the least recently used go first, and a picture
// larger than the whole budget is handed to its view without being kept.
// Only successful reads are kept. Lives on the main thread.
class DesignImageCache final : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype defaultBudget = 256 * 1024 * 1024;

    // Made the first time a view needs it; lives until the application ends.
    static DesignImageCache &shared();

    explicit DesignImageCache(qsizetype budgetBytes = defaultBudget, QObject *parent = nullptr);
    ~DesignImageCache() override;

    // A kept picture, or a null image.
    QImage find(const QUrl &url);
    void insert(const QUrl &url, const QImage &image);
    void setBudget(qsizetype bytes);
    qsizetype budget() const { return m_pictures.maxCost(); }
    qsizetype usedBytes() const { return m_pictures.totalCost(); }
    bool contains(const QUrl &url) const { return m_pictures.contains(url); }
    void clear() { m_pictures.clear(); }

    // Reads the picture at `url` off the main thread. Back on the main thread
    // a picture read is kept, then `done` gets it (a null image when the
    // address could not be read). Reads are never shared or cancelled.
    void read(const QUrl &url, std::function<void(const QImage &)> done);
    // Reads started since the process began.
    quint64 readsStarted() const { return m_readsStarted; }
    // Scales `image` to `size` (device pixels, smoothly) on the same pool;
    // `done` gets the copy on the main thread. Copies are not kept.
    void scale(const QImage &image, QSize size, std::function<void(const QImage &)> done);
    // Lets every read and scaling started end and delivers its result
    // (tests, benchmarks, the end of the application).
    void waitForReads();

    // Decodes a local file (or resource) into a picture ready to be drawn;
    // null for anything else or anything unreadable.
    static QImage decode(const QUrl &url);

private:
    QCache<QUrl, QImage> m_pictures;
    QThreadPool m_pool;
    quint64 m_readsStarted = 0;
};

} // namespace tavorn
