// Sketches and their pins as the rest of the application reads them: derived
// on every call from the selected product's pages, nothing cached; every
// change of the pins is a local edit of the sketch page's Markdown.
#include "sketches/SketchesState.h"

#include "app/AppState.h"

#include "platform/Text.h"
#include "sketches/SketchPage.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The number after the title's last lowercase "v", read in full: "v2" gives
// 2, a trailing "v" or "v2 " gives nothing.
std::optional<int> versionOf(const QString &title)
{
    const QList<QStringView> pieces = QStringView(title).split(u'v', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    // toInt() alone would accept blanks around the number, so this pattern is what turns down a
    // title ending in "v2 "; a sign passes, and "v+2" gives 2.
    static const QRegularExpression integer(u"^[+-]?[0-9]+$"_s);
    const QStringView last = pieces.last();
    if (!integer.match(last).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int version = last.toInt(&ok);
    // Digits too many for an int pass the pattern but fail here, so such a title gives no version
    // rather than 0.
    return ok ? std::optional<int>(version) : std::nullopt;
}

// A page is a sketch only while all of this holds: its area, its title's prefix, at least one
// related page and a readable version. A page retitled without its version drops out of every list
// built on all().
std::optional<Sketch> sketchOf(const LocalPage &page)
{
    if (page.area != AppState::sketchArea || !page.title.startsWith(SketchesState::sketchPrefix)
        || page.related.isEmpty())
        return std::nullopt;
    const std::optional<int> version = versionOf(page.title);
    if (!version)
        return std::nullopt;
    // The first related page is taken as the spec, so the order of `related` matters.
    return Sketch{page.id, page.related.first(), *version, page.editedAt};
}

} // namespace

const QString SketchesState::sketchPrefix = u"Boceto · "_s;

SketchesState::SketchesState(AppState &state) : QObject(&state), m_state(state)
{ }

QList<Sketch> SketchesState::all() const
{
    // The store's pages of the selected product, in the order pages() lists
    // them, without making a summary of every page.
    QList<Sketch> found;
    // Past this point both are set, which the dereferences below rely on.
    if (!m_state.store() || !m_state.selectedProductID())
        return found;
    for (const LocalPage &page : m_state.store()->pages()) {
        if (page.productID != *m_state.selectedProductID())
            continue;
        if (std::optional<Sketch> sketch = sketchOf(page))
            found.append(*sketch);
    }
    // Stable, so two pages with the same version keep the order the store gave them.
    std::ranges::stable_sort(found, std::greater<>(), &Sketch::version);
    return found;
}

QList<Sketch> SketchesState::ofSpec(const QUuid &specID) const
{
    QList<Sketch> found = all();
    found.removeIf([&](const Sketch &sketch) { return sketch.specID != specID; });
    return found;
}

QList<SketchedSpec> SketchesState::sketchedSpecs() const
{
    QList<SketchedSpec> entries;
    QHash<QUuid, qsizetype> entryOfSpec;
    // all() gives the highest version first, so the first sketch met of a spec is its latest and
    // the others only raise the count: v3, v2 and v1 make one entry with v3 and a count of 3. The
    // hash holds indexes into `entries`, which stay right when the list grows and moves its items.
    for (const Sketch &sketch : all()) {
        const auto known = entryOfSpec.constFind(sketch.specID);
        if (known != entryOfSpec.constEnd()) {
            ++entries[*known].count;
            continue;
        }
        entryOfSpec.insert(sketch.specID, entries.size());
        entries.append(SketchedSpec{PageSummary(), sketch, 1});
    }
    // Only specs of the selected product that still exist.
    QList<SketchedSpec> found;
    for (SketchedSpec &entry : entries) {
        // The store is there: without it all() would have been empty and this loop never entered.
        const auto page = m_state.store()->pages().constFind(entry.latest.specID);
        if (page == m_state.store()->pages().constEnd() || page->productID != *m_state.selectedProductID())
            continue;
        entry.spec = page->summary();
        found.append(std::move(entry));
    }
    std::ranges::stable_sort(found, std::greater<>(), [](const SketchedSpec &entry) { return entry.latest.editedAt; });
    return found;
}

std::optional<PageSummary> SketchesState::decision(const QUuid &sketchID) const
{
    for (const PageSummary &page : m_state.pages()) {
        if (page.kind == PageKind::decision && page.related.contains(sketchID))
            return page;
    }
    return std::nullopt;
}

std::optional<QString> SketchesState::sketchHTML(const QUuid &pageID) const
{
    const std::optional<LocalPage> page = m_state.localPage(pageID);
    return page ? SketchPage::html(page->content) : std::nullopt;
}

QString SketchesState::sketchNotes(const QUuid &pageID) const
{
    const std::optional<LocalPage> page = m_state.localPage(pageID);
    return page ? SketchPage::notes(page->content) : QString();
}

QList<SketchComment> SketchesState::sketchComments(const QUuid &pageID) const
{
    const std::optional<LocalPage> page = m_state.localPage(pageID);
    return page ? SketchPage::comments(page->content) : QList<SketchComment>();
}

void SketchesState::setSketchComments(const QList<SketchComment> &comments, const QUuid &pageID)
{
    const std::optional<LocalPage> page = m_state.localPage(pageID);
    if (!page)
        return;
    m_state.saveLocal(pageID, std::nullopt, SketchPage::withComments(page->content, comments));
    // An open editor of the sketch page reloads its text.
    m_state.noteRemoteChange(pageID);
}

void SketchesState::addSketchComment(const QString &text, double x, double y, const QUuid &pageID)
{
    QString cleaned = text;
    // The pair goes first: "a\r\nb" becomes "a b", where replacing each character alone would
    // leave two spaces.
    cleaned.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    cleaned = Text::trimBlanks(cleaned);
    SketchComment added{0, x, y, false, cleaned, std::nullopt};
    // Tested on the trimmed text and before the page is read, so a refused pin causes no save.
    if (cleaned.isEmpty() || !added.isWritable())
        return;
    QList<SketchComment> comments = sketchComments(pageID);
    // The id is the place in the list: with pins 0, 1 and 2 there, the new one gets 3.
    added.id = int(comments.size());
    comments.append(added);
    setSketchComments(comments, pageID);
}

void SketchesState::deleteSketchComment(const SketchComment &comment, const QUuid &pageID)
{
    QList<SketchComment> comments = sketchComments(pageID);
    // Ids are places in the list as it stands now, so the comment must come from a reading made
    // since the pins last changed. The page is saved even when no pin matches.
    comments.removeIf([&](const SketchComment &pin) { return pin.id == comment.id; });
    setSketchComments(comments, pageID);
}

} // namespace tavorn
