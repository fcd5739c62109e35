#pragma once

#include <QImage>
#include <QSizeF>

namespace tavorn {

// A downloaded picture with the size at which the editor draws it: never
// enlarged, never wider than the text nor higher than 480 pixels, aspect
// ratio kept.
class InlineImage final
{
public:
    static constexpr qreal maxHeight = 480;

    InlineImage(QImage image, qreal maxWidth) : m_image(std::move(image))
    {
        qreal width = qMin(maxWidth, qreal(m_image.width()));
        qreal height = m_image.width() > 0 ? width * m_image.height() / m_image.width() : 0;
        if (height > maxHeight) {
            width = width * maxHeight / height;
            height = maxHeight;
        }
        m_size = QSizeF(width, height);
    }

    // The room of a picture not at hand: a placeholder drawn instead.
    explicit InlineImage(QSizeF size) : m_size(size) { }

    const QImage &image() const { return m_image; }
    QSizeF size() const { return m_size; }

private:
    QImage m_image;
    QSizeF m_size;
};

} // namespace tavorn
