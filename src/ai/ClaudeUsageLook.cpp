/*
 * Maps a reading to the colours, texts and sizes that the usage widgets draw, with no state of its
 * own. Colours follow the raw share while the text is rounded, so 0.896 reads "90 %" but is not
 * yet red.
 */
#include "ai/ClaudeUsageLook.h"

#include "ui/style/Theme.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn::ClaudeUsageLook {

ColorPair fillColor(double used)
{
    if (used >= 0.9)
        return Theme::red;
    return used >= 0.7 ? Theme::accent : Theme::primary;
}

ColorPair percentColor(double used)
{
    return used >= 0.9 ? Theme::red : Theme::textMuted;
}

QString percentText(const ClaudeUsage::Window &window)
{
    return QString::number(window.percent()) + u" %"_s;
}

double barFill(double used, double trackWidth)
{
    // On a track of 200, a share of 0.01 gives 2 and is raised to 4, while 1.2 fills the 200.
    const double width = used < 1 ? used * trackWidth : trackWidth;
    return std::max(width, 4.0);
}

std::optional<double> ringShare(const std::optional<ClaudeUsage> &usage)
{
    if (!usage || !usage->fiveHour)
        return std::nullopt;
    return usage->fiveHour->used;
}

double ringArc(double share)
{
    return std::clamp(share, 0.03, 1.0);
}

QString ringHelp(const std::optional<ClaudeUsage> &usage)
{
    // ringShare has a value only when both the reading and its fiveHour are set, which the
    // dereference below relies on.
    if (!ringShare(usage))
        return u"Uso de tu plan de Claude"_s;
    return u"Uso de tu plan de Claude: "_s + QString::number(usage->fiveHour->percent()) + u" % de las 5 horas"_s;
}

} // namespace tavorn::ClaudeUsageLook
