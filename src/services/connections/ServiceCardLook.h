#pragma once

#include "model/ColorPair.h"

#include <optional>

namespace tavorn {

// The colours of a service card in one state: its fill (nothing: clear),
// its border and the colour of its "Conectar" or "Conectado" line, each
// with its opacity.
struct ServiceCardLook
{
    struct Paint
    {
        ColorPair color;
        double opacity = 1;
        bool operator==(const Paint &) const = default;
    };
    std::optional<Paint> fill;
    Paint border;
    Paint status;

    bool operator==(const ServiceCardLook &) const = default;

    // The connect screen's square card: a linked service keeps its green
    // border under the pointer, where only the fill changes.
    static ServiceCardLook square(bool connected, bool hovering);
    // The card that offers an unlinked service.
    static ServiceCardLook offer(bool hovering);
};

} // namespace tavorn
