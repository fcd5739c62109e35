/*
 * Maps a name to a palette entry by hashing its lower-cased scalars and taking the remainder by
 * eight, so reordering the palette or changing the hash recolours existing names.
 */
#include "ui/style/AreaColor.h"

#include "ui/style/Theme.h"

#include <QString>

namespace tavorn::AreaColor {

const std::array<quint32, 8> &palette()
{
    static constexpr std::array<quint32, 8> colours{0x6EA8FE, 0xB18CFF, 0x4FD1C5, 0xF57EB6,
                                                    0xF0A445, 0x7BD88F, 0xFF8A65, 0x9FA8DA};
    return colours;
}

quint16 hash(QStringView name)
{
    // No normalisation: "á" and "a" + combining accent hash apart.
    quint16 h = 0;
    for (char32_t scalar : name.toString().toLower().toUcs4())
        h = quint16(h * 31u + (scalar & 0xFFFFu));
    return h;
}

int index(QStringView name)
{
    return hash(name) % 8;
}

QColor of(QStringView name)
{
    return Theme::hex(palette()[size_t(index(name))]);
}

} // namespace tavorn::AreaColor
