#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

namespace tavorn::test {

// How many pixels of `area` in `image` match.
inline int countPixels(const QImage &image, QRect area, const std::function<bool(QColor)> &match)
{
    int count = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += match(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

} // namespace tavorn::test
