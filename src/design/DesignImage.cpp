#include "design/DesignImage.h"

#include "design/DesignImageCache.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

DesignImage::DesignImage(std::optional<QUrl> url, QWidget *parent) : QWidget(parent), m_url(std::move(url))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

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
    if (m_loaded != m_generation + 1)
        load();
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

void DesignImage::setImage(const QImage &image)
{
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    update();
    Q_EMIT imageChanged();
}

void DesignImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        const int size = Theme::s(18);
        const QFont font = Theme::font(11);
        const int line = m_placeholderText.isEmpty() ? 0 : QFontMetrics(font).height();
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
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF logical = m_image.deviceIndependentSize();
    painter.drawImage(fittedRect(logical, contentsRect()), m_image);
}

} // namespace tavorn
