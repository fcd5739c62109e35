/*
 * Turns a page and the app state into plain values that a panel can compare and draw. `of` fetches
 * the backlinks first, because the list of blocks depends on whether there are any, and then adds
 * the properties and relations. It leaves `modules` empty: `modulesFor` fills that list from the
 * live text, through `headingsAmong`. Nothing is remembered between calls except what the caller's
 * `BacklinkIndex` holds.
 */
#include "pages/DetailsPanelContent.h"

#include "app/AppState.h"
#include "app/BacklinkIndex.h"
#include "platform/RelativeDate.h"

#include <algorithm>

namespace tavorn {

namespace {

// The line breaks a heading ends at: the same set as a pattern's (*ANY).
bool isLineBreak(QChar c)
{
    // "\r\n" counts as two breaks with an empty line between them, which changes nothing for
    // finding headings.
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0B:
    case 0x0C:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QList<DetailsPanelContent::Block> blocksOf(const LocalPage &page, bool hasBacklinks)
{
    using Block = DetailsPanelContent::Block;
    QList<Block> blocks;
    // Both conditions are needed: a spec whose status is not a phase still gets its tasks, but no
    // phase block.
    if (page.kind == PageKind::spec && page.status.isPhase())
        blocks.append(Block::phase);
    if (page.kind == PageKind::spec)
        blocks.append(Block::tasks);
    blocks.append({Block::comments, Block::properties, Block::modules, Block::design, Block::relations});
    if (hasBacklinks)
        blocks.append(Block::backlinks);
    blocks.append(Block::versions);
    return blocks;
}

DetailsPanelContent::Property property(const QString &label, const QString &value, Tint color = Tint::pair(Theme::text))
{
    DetailsPanelContent::Property row;
    row.label = label;
    row.value = value;
    row.color = color;
    return row;
}

QList<DetailsPanelContent::Property> propertiesOf(const AppState &state, const LocalPage &page, const QString &code,
                                                  const QDateTime &now)
{
    using Property = DetailsPanelContent::Property;
    // Six rows are present for every page; the code comes before them and the pending upload after
    // them, so a page with both has eight.
    QList<Property> rows;
    if (!code.isEmpty()) {
        Property row = property(u"Código"_s, code, Tint::pair(Theme::textMuted));
        row.monospaced = true;
        rows.append(row);
    }
    rows.append(property(u"Tipo"_s, page.kind.label(), page.kind.color()));
    Property status = property(page.kind == PageKind::spec ? u"Fase"_s : u"Estado"_s, page.status.label());
    status.status = page.status;
    rows.append(status);
    // Without an area the row stays, with a faint dash and no link, so the rows below keep their
    // place.
    if (page.area) {
        Property area = property(u"Área"_s, *page.area);
        area.isAreaLink = true;
        rows.append(area);
    } else {
        rows.append(property(u"Área"_s, u"—"_s, Tint::pair(Theme::textFaint)));
    }
    // The dash remains when no product in the state has the page's product id.
    QString product = u"—"_s;
    for (const Product &each : state.products()) {
        if (each.id == page.productID) {
            product = each.name;
            break;
        }
    }
    rows.append(property(u"Producto"_s, product));
    rows.append(property(u"Pública"_s, page.isPublic ? u"Sí"_s : u"No"_s, Tint::pair(Theme::textMuted)));
    // The text depends on `now`, so an unchanged page can give a different row later, and the
    // contents then compare as different.
    rows.append(property(u"Editada"_s, RelativeDate::format(page.editedAt, now), Tint::pair(Theme::textMuted)));
    if (page.dirty)
        rows.append(property(u"Sincronía"_s, u"Por subir"_s, Tint::pair(Theme::accent)));
    return rows;
}

QList<DetailsPanelContent::RelationGroup> groupsOf(const QList<PageSummary> &related)
{
    QList<DetailsPanelContent::RelationGroup> groups;
    // Groups follow the order of `allCases()`, whatever the order of `related`; inside a group the
    // pages keep the order they came in. A kind with no related pages gets no group.
    for (const PageKind kind : PageKind::allCases()) {
        QList<PageSummary> pages;
        std::copy_if(related.begin(), related.end(), std::back_inserter(pages),
                     [kind](const PageSummary &page) { return page.kind == kind; });
        if (!pages.isEmpty())
            groups.append({kind, kind.relationTitle(), pages});
    }
    return groups;
}

} // namespace

DetailsPanelContent DetailsPanelContent::of(const AppState &state, const LocalPage &page, const QDateTime &now)
{
    // This index lasts for one call, so nothing it reads is reused by the next one.
    BacklinkIndex backlinks;
    return of(state, page, now, backlinks);
}

DetailsPanelContent DetailsPanelContent::of(const AppState &state, const LocalPage &page, const QDateTime &now,
                                            BacklinkIndex &backlinks)
{
    DetailsPanelContent content;
    content.code = page.summary().code().value_or(QString());
    // Without a store the backlinks stay empty, and `blocksOf` then leaves their block out.
    if (state.store())
        content.backlinks = backlinks.backlinks(*state.store(), page.id);
    content.blocks = blocksOf(page, !content.backlinks.isEmpty());
    content.properties = propertiesOf(state, page, content.code, now);
    const QList<PageSummary> related = state.relatedPages(page.id);
    // The hint and the groups exclude each other: with at least one related page the hint stays
    // unset.
    if (related.isEmpty())
        content.relationHint = relationHintFor(page.kind);
    content.relationGroups = groupsOf(related);
    return content;
}

QList<DetailsPanelContent::Module> DetailsPanelContent::modulesFor(const LocalPage &page, const QString &content)
{
    const QList<PageModule> pageModules = PageModule::modules(page.kind, page.status);
    QStringList titles;
    for (const PageModule &module : pageModules)
        titles.append(module.title);
    // `present[i]` answers for `titles[i]`, which came from `pageModules[i]`. The three lists must
    // keep the same length and order, or a mark would land on another module.
    const QList<bool> present = headingsAmong(content, titles);
    QList<Module> modules;
    for (qsizetype i = 0; i < pageModules.size(); ++i)
        modules.append({pageModules[i], present[i]});
    return modules;
}

QList<bool> DetailsPanelContent::headingsAmong(QStringView text, const QStringList &titles)
{
    // Runs at every keystroke: it jumps from one "#" to the next (a
    // vectorised search) instead of walking a long page line by line, and
    // compares each heading in place with the few titles asked for.
    QList<bool> found(titles.size(), false);
    // Counts the titles still to be found, so the scan stops as soon as it reaches zero and never
    // starts for an empty list.
    qsizetype missing = titles.size();
    const qsizetype size = text.size();
    for (qsizetype start = text.indexOf(u'#'); start >= 0 && missing > 0; start = text.indexOf(u'#', start + 1)) {
        // A "#" counts only at the start of the text or right after a line break. This also
        // rejects the second "#" of "### Plan", whose first one fails the next test because a
        // third "#" stands where the blank must be.
        if (start > 0 && !isLineBreak(text[start - 1]))
            continue;
        // "##", at least one blank, the title, blanks.
        if (start + 2 >= size || text[start + 1] != u'#' || !isBlank(text[start + 2]))
            continue;
        // For "## Plan" followed by two blanks and a line break, `end` is 9, `first` is 3 and
        // `last` drops from 9 to 7, so the title is the four characters from 3.
        qsizetype end = start + 3;
        while (end < size && !isLineBreak(text[end]))
            ++end;
        qsizetype first = start + 3;
        while (first < end && isBlank(text[first]))
            ++first;
        // Stopping at `first` keeps the length from going negative when the heading holds only
        // blanks; the title is then empty and matches nothing.
        qsizetype last = end;
        while (last > first && isBlank(text[last - 1]))
            --last;
        const QStringView title = text.sliced(first, last - first);
        // The loop goes on after a match, so a title listed twice gets both marks from one
        // heading. Checking `found[i]` first keeps a repeated heading from lowering `missing`
        // again.
        for (qsizetype i = 0; i < titles.size(); ++i) {
            if (!found[i] && !title.isEmpty() && title == titles[i]) {
                found[i] = true;
                --missing;
            }
        }
        // The search resumes after `end`, which is a line break or the end of the text, so no
        // heading is skipped and any "#" inside this one is not looked at again.
        start = end;
    }
    return found;
}

QString DetailsPanelContent::relationHintFor(PageKind kind)
{
    switch (kind) {
    case PageKind::spec:
        return u"Las decisiones que la afectan, la versión en la que sale y la guía que la explica."_s;
    case PageKind::decision:
        return u"Las specs a las que afecta y otras decisiones a las que sustituye."_s;
    case PageKind::changelog:
        return u"Las specs que salen en esta versión."_s;
    case PageKind::doc:
        return u"Las specs de las funciones que explica."_s;
    }
    // Each case above returns, so arriving here is undefined behaviour: a new kind needs its own
    // case.
    Q_UNREACHABLE();
}

QList<PageSummary> DetailsPanelContent::pickerPages(const AppState &state, const QUuid &pageID)
{
    // Starting with the page itself keeps it from being offered as its own relation.
    QSet<QUuid> left{pageID};
    for (const PageSummary &page : state.relatedPages(pageID))
        left.insert(page.id);
    // A list of its own, so removing pages from it leaves the state's list as it was.
    QList<PageSummary> pages = state.pages();
    pages.removeIf([&left](const PageSummary &page) { return left.contains(page.id); });
    return pages;
}

} // namespace tavorn
