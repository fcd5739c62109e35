#include "pm/PMInsightsCard.h"

#include "ui/style/Theme.h"

namespace tavorn {

namespace {

constexpr ColorPair ideaBlue{0x7AA7FF, 0x3D6FD9};

} // namespace

QString PMInsightsCard::label(const PMInsight &insight)
{
    if (insight.isSecurity())
        return u"Seguridad"_s;
    if (insight.kind == u"urgent"_s)
        return u"Urgente"_s;
    if (insight.kind == u"idea"_s)
        return u"Propuesta"_s;
    return u"Revisión"_s;
}

ColorPair PMInsightsCard::color(const PMInsight &insight)
{
    if (insight.isSecurity() || insight.kind == u"urgent"_s)
        return Theme::red;
    if (insight.kind == u"idea"_s)
        return ideaBlue;
    return Theme::accent;
}

} // namespace tavorn
