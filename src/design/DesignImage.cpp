/*
 * Draws one picture fitted into a widget and leaves decoding and smooth scaling to the shared
 * DesignImageCache. load() takes a kept picture or starts a read, setImage() installs the result,
 * and scaleToDrawnSize() then asks for a smaller copy that paintEvent() can draw directly. Answers
 * arrive later, so each is checked on arrival: a read against m_generation, a scaled copy against
 * the picture's cache key and the size drawn now.
 */
#include "design/DesignImage.h"

#include "design/DesignImageCache.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Copies are made for pictures drawn at up to about a screen's worth of
// pixels: a zoomed canvas larger than that draws only what is exposed.
constexpr qint64 maxScaledPixels = 2'000'000;

} // namespace

// Only stores the address; reading waits for the first show, so a widget that is never shown costs
// no read.
DesignImage::DesignImage(std::optional<QUrl> url, QWidget *parent) : QWidget(parent), m_url(std::move(url))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Raising the generation makes a pending read's callback return early, so m_reading has to be
// lowered here. A hidden widget loads at its next show, because m_loaded no longer matches.
void DesignImage::setUrl(const std::optional<QUrl> &url)
{
    if (url == m_url)
        return;
    m_url = url;
    ++m_generation;
    m_reading = false;
    if (isVisible())
        load();
}

// A 400×200 picture in a 100×100 space at the origin becomes 100×50 at (0, 25). An empty size or
// space gives an empty rectangle.
QRectF DesignImage::fittedRect(const QSizeF &size, const QRectF &space)
{
    if (size.isEmpty() || space.isEmpty())
        return {};
    const QSizeF fitted = size.scaled(space.size(), Qt::KeepAspectRatio);
    return QRectF(space.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

void DesignImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_loaded is kept one ahead so that 0 can mean no load yet: generation 0 is loaded when it
    // reads 1, and after one change of address it must reach 2.
    if (m_loaded != m_generation + 1)
        load();
    // A picture that arrived while the widget was hidden got no copy then, since scaling needs a
    // visible widget.
    scaleToDrawnSize();
}

void DesignImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scaleToDrawnSize();
}

QRectF DesignImage::drawnRect() const
{
    return fittedRect(m_image.deviceIndependentSize(), contentsRect());
}

QSize DesignImage::drawnSize() const
{
    return (drawnRect().size() * devicePixelRatioF()).toSize();
}

// A resize or a new pixel ratio changes drawnSize(), so an outdated copy stops being used without
// having to be cleared.
bool DesignImage::hasScaledCopy() const
{
    return !m_scaled.isNull() && m_scaledFrom == m_image.cacheKey() && m_scaled.size() == drawnSize();
}

void DesignImage::scaleToDrawnSize()
{
    if (m_scaling || m_image.isNull() || !isVisible() || hasScaledCopy())
        return;
    const QSize size = drawnSize();
    // Copies are only made to shrink. At a ratio of 2, a 90×60 place needs 180×120 pixels, well
    // below a 1440×960 picture; a 2000×1500 place is 3,000,000 pixels, over the limit, and is
    // drawn from the full picture.
    if (size.isEmpty() || size.width() >= m_image.width() || size.height() >= m_image.height()
        || qint64(size.width()) * size.height() > maxScaledPixels) {
        return;
    }
    // One scaling runs at a time. Sizes passed through during a drag start nothing; the callback
    // lowers the flag and then asks again for the size reached by then.
    m_scaling = true;
    const qint64 from = m_image.cacheKey();
    DesignImageCache::shared().scale(m_image, size, [self = QPointer(this), from, size](const QImage &scaled) {
        if (!self)
            return;
        self->m_scaling = false;
        // Kept only for the picture and size still drawn; otherwise a copy
        // for what is drawn now is asked for.
        if (self->m_image.cacheKey() == from && self->drawnSize() == size && !scaled.isNull()) {
            self->m_scaled = scaled;
            self->m_scaled.setDevicePixelRatio(self->devicePixelRatioF());
            self->m_scaledFrom = from;
            self->update();
            return;
        }
        self->scaleToDrawnSize();
    });
}

void DesignImage::load()
{
    m_loaded = m_generation + 1;
    if (!m_url) {
        setImage({});
        return;
    }
    auto &cache = DesignImageCache::shared();
    if (const QImage kept = cache.find(*m_url); !kept.isNull()) {
        setImage(kept);
        return;
    }
    m_reading = true;
    const quint64 generation = m_generation;
    // A read overtaken by a new address is ignored here, but its picture has already been put in
    // the cache.
    cache.read(*m_url, [self = QPointer(this), generation](const QImage &image) {
        if (!self || self->m_generation != generation)
            return;
        self->m_reading = false;
        self->setImage(image);
    });
}

void DesignImage::setPlaceholderText(const QString &text)
{
    if (m_placeholderText == text)
        return;
    m_placeholderText = text;
    update();
}

// A failed read passes a null image, which replaces the old picture with the placeholder. Going
// from none to none emits nothing.
void DesignImage::setImage(const QImage &image)
{
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    m_scaled = QImage();
    update();
    scaleToDrawnSize();
    Q_EMIT imageChanged();
}

void DesignImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        const int size = Theme::s(18);
        const QFont font = Theme::font(11);
        const int line = m_placeholderText.isEmpty() ? 0 : QFontMetrics(font).height();
        // Centres symbol and words as one block: with a height of 100, a symbol of 18 and a line
        // of 14, the block is 38 high and starts at 31.
        const double top = height() / 2.0 - (size + (line ? 6 + line : 0)) / 2.0;
        const QRectF symbol(QPointF(width() / 2.0 - size / 2.0, top), QSizeF(size, size));
        Symbols::paint(painter, symbol, u"photo", Theme::color(Theme::textFaint));
        if (line) {
            painter.setFont(font);
            painter.setPen(Theme::color(Theme::textFaint));
            const QRect words(8, int(top) + size + 6, std::max(0, width() - 16), line);
            painter.drawText(words, Qt::AlignCenter | Qt::TextSingleLine,
                             painter.fontMetrics().elidedText(m_placeholderText, Qt::ElideRight, words.width()));
        }
        return;
    }
    const QRectF drawn = drawnRect();
    if (hasScaledCopy()) {
        // On whole device pixels, so the copy is drawn as it is.
        const qreal ratio = devicePixelRatioF();
        painter.drawImage(QPointF(std::round(drawn.x() * ratio) / ratio, std::round(drawn.y() * ratio) / ratio),
                          m_scaled);
        return;
    }
    // Used until a copy is ready, and for sizes that get none.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn, m_image);
}

} // namespace tavorn
