#pragma once

#include <QColor>
#include <QStringView>

#include <array>

namespace tavorn {

// The colour mark of an area: one of eight fixed colours chosen by the
// area's name alone, so an area looks the same on every screen and machine.
namespace AreaColor {

const std::array<quint32, 8> &palette();
// h = h × 31 + scalar over the lower-cased name's Unicode scalars, 16 bits.
quint16 hash(QStringView name);
int index(QStringView name);
QColor of(QStringView name);

} // namespace AreaColor

} // namespace tavorn
