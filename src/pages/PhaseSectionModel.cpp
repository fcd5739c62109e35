/*
 * Derives everything the phase block shows from a status alone, with no state kept between calls,
 * so two results can be compared to see whether anything changed.
 */
#include "pages/PhaseSectionModel.h"

#include "ui/style/Theme.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

int PhaseSectionModel::currentIndex(PageStatus status)
{
    const qsizetype index = PageStatus::phases().indexOf(status);
    return index < 0 ? 0 : int(index);
}

PhaseSectionModel PhaseSectionModel::of(PageStatus status)
{
    const QList<PageStatus> &phases = PageStatus::phases();
    const int current = currentIndex(status);
    const int last = int(phases.size()) - 1;
    // On the last phase the next one is clamped to the phase itself, so the field always holds a
    // valid phase; nextButton being empty is what tells that there is no move.
    PhaseSectionModel model{{},
                            status.label(),
                            status.color(),
                            phases[std::min(current + 1, last)],
                            std::nullopt,
                            u"Tavorn aquí: "_s + status.pmRole() + u'.',
                            std::nullopt};
    for (int index = 0; index <= last; ++index) {
        const PageStatus phase = phases[index];
        // With the current index at 2, capsules 0 to 2 take their phase's colour and the later
        // ones the border colour.
        model.capsules.append(
            {phase, index > current ? Tint::pair(Theme::border) : phase.color(), u"Pasar a "_s + phase.label()});
    }
    if (current < last)
        model.nextButton = u"Pasar a "_s + model.next.label();
    if (!status.exitCriteria().isEmpty())
        model.exit = u"Para pasar a "_s + model.next.label() + u": "_s + status.exitCriteria() + u'.';
    return model;
}

} // namespace tavorn
