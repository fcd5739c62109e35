/*
 * Reads git's numstat output into a list in the order given, one NUL-ended record at a time,
 * dropping records that lack a path after their second tab.
 */
#include "workshop/WorkshopChange.h"

using namespace Qt::StringLiterals;

namespace tavorn {

QList<WorkshopChange> WorkshopChange::listFromNumstat(QStringView output)
{
    QList<WorkshopChange> changes;
    for (const QStringView record : output.tokenize(u'\0', Qt::SkipEmptyParts)) {
        // Counts, then the path verbatim: it may itself hold a tab.
        const qsizetype firstTab = record.indexOf(u'\t');
        const qsizetype secondTab = firstTab < 0 ? -1 : record.indexOf(u'\t', firstTab + 1);
        if (secondTab < 0 || secondTab + 1 >= record.size())
            continue;
        const auto count = [](QStringView piece) {
            bool ok = false;
            const int value = piece.toInt(&ok);
            return ok && value >= 0 ? value : 0;
        };
        // In a record of 12, tab, 3, tab, src/a.cpp the tabs sit at 2 and 4: the path starts at 5,
        // and the counts are 12 and 3.
        changes.append(WorkshopChange{record.mid(secondTab + 1).toString(), count(record.first(firstTab)),
                                      count(record.sliced(firstTab + 1, secondTab - firstTab - 1))});
    }
    return changes;
}

} // namespace tavorn
