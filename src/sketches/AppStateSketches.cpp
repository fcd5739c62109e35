// Sketches as the rest of the application reads them: derived on every call
// from the selected product's pages, nothing cached.
#include "app/AppState.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The number after the title's last lowercase "v", read in full: "v2" gives
// 2, a trailing "v" or "v2 " gives nothing.
std::optional<int> versionOf(const QString &title)
{
    const QStringList pieces = title.split(u'v', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    static const QRegularExpression integer(u"^[+-]?[0-9]+$"_s);
    const QString &last = pieces.last();
    if (!integer.match(last).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int version = last.toInt(&ok);
    return ok ? std::optional<int>(version) : std::nullopt;
}

} // namespace

const QString AppState::sketchPrefix = u"Boceto · "_s;

QList<Sketch> AppState::sketches() const
{
    QList<Sketch> found;
    for (const PageSummary &page : pages()) {
        if (page.area != sketchArea || !page.title.startsWith(sketchPrefix) || page.related.isEmpty())
            continue;
        if (const std::optional<int> version = versionOf(page.title))
            found.append(Sketch{page.id, page.related.first(), *version, page.editedAt});
    }
    std::ranges::stable_sort(found, std::greater<>(), &Sketch::version);
    return found;
}

QList<Sketch> AppState::sketches(const QUuid &specID) const
{
    QList<Sketch> found = sketches();
    found.removeIf([&](const Sketch &sketch) { return sketch.specID != specID; });
    return found;
}

std::optional<PageSummary> AppState::decision(const QUuid &sketchID) const
{
    for (const PageSummary &page : pages()) {
        if (page.kind == PageKind::decision && page.related.contains(sketchID))
            return page;
    }
    return std::nullopt;
}

} // namespace tavorn
