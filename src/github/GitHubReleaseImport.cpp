// The version page of one GitHub release: what it brings, by section, and
// the specs it moves to launched.
#include "github/GitHubFeature.h"

#include "app/AppState.h"
#include "backend/LocalStore.h"
#include "editor/MarkdownLink.h"
#include "github/ReleaseText.h"
#include "model/PageLink.h"
#include "platform/AppLocale.h"

#include <QMap>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Each pull request costs one request, made one after another, so this bounds the time a large
// release can take.
constexpr qsizetype maxPulls = 40;

// A page the release touches, with the pull requests that cite it. The list stays empty when only
// a commit message does.
struct Related
{
    LocalPage page;
    QList<qint64> pulls;
};

QString spanishDate(const QDateTime &instant)
{
    // The date is that of the local time zone: 23:30 UTC falls on the next day in a zone two hours
    // ahead. The quotes keep "de" from being read as format letters.
    return AppLocale::qt().toString(instant.toLocalTime().date(), u"d 'de' MMMM 'de' yyyy"_s);
}

// The pages a text cites, each once, in ascending code order.
QList<LocalPage> cited(const QString &text, const QHash<QString, LocalPage> &byCode)
{
    // The order is that of text, so a code ending in -10 comes before one ending in -2. Codes that
    // match no page of the product are dropped.
    QStringList codes = ReleaseText::codes(text);
    codes.sort();
    codes.removeDuplicates();
    QList<LocalPage> pages;
    for (const QString &code : std::as_const(codes)) {
        if (const auto page = byCode.constFind(code); page != byCode.cend())
            pages.append(*page);
    }
    return pages;
}

} // namespace

// Works in two halves. First it gathers commit messages and pull requests from GitHub, giving up
// after any wait if the object, the store or the session is gone. Then, without further waits, it
// matches them to the product's pages and either adds to an existing version page or writes a new
// one.
QCoro::Task<std::optional<QString>> GitHubFeature::importRelease(GitHubRelease release,
                                                                 std::optional<GitHubRelease> previous, QString repo,
                                                                 QUuid productID, bool history, GitHubClient gitHub)
{
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    QPointer<LocalStore> store = m_state.store();
    if (!store)
        co_return std::nullopt;
    const QString version = ReleaseText::versionName(release.tagName);
    // The id is derived from product and release, so a repeated check arrives at the same page.
    // Looking among the pending deletes too keeps a page the maker has just deleted from coming
    // back.
    const QUuid pageID = ReleaseText::stableID(productID, release.id);
    if (store->pages().contains(pageID) || store->pendingDeletes().contains(pageID))
        co_return std::nullopt;

    QStringList messages;
    // Without an earlier release there is no range to compare. As when the comparison fails, the
    // page is then built from the release's own text.
    if (previous) {
        try {
            messages = co_await gitHub.commits(repo, previous->tagName, release.tagName);
        } catch (const std::exception &) {
            messages.clear();
        }
        if (!self || !store || session.isCancelled())
            co_return std::nullopt;
    }
    QStringList items = messages;
    for (const QString &line : release.body.value_or(QString()).split(u'\n', Qt::SkipEmptyParts))
        items.append(line);
    QSet<qint64> numberSet;
    for (const QString &item : std::as_const(items)) {
        // The filter works line by line: a pull request named only in maintenance lines is
        // dropped, but one other line naming it is enough to keep it.
        if (!ReleaseText::isMaintenance(item))
            numberSet.unite(ReleaseText::pullNumbers(item));
    }
    QList<qint64> numbers(numberSet.cbegin(), numberSet.cend());
    // A set has no fixed order, so the numbers are sorted before the cut. Of 55 pull requests, the
    // 40 with the lowest numbers stay.
    std::sort(numbers.begin(), numbers.end());
    numbers = numbers.first(std::min(maxPulls, numbers.size()));

    QList<GitHubPull> pulls;
    for (const qint64 number : std::as_const(numbers)) {
        try {
            pulls.append(co_await gitHub.pull(repo, number));
        } catch (const std::exception &) {
            // A pull request GitHub does not give is left out.
        }
        if (!self || !store || session.isCancelled())
            co_return std::nullopt;
    }

    // Copied after the last wait, so everything below works on one snapshot, even while the
    // store's pages are being edited.
    QList<LocalPage> productPages;
    for (const LocalPage &page : store->pages()) {
        if (page.productID == productID)
            productPages.append(page);
    }
    QHash<QString, LocalPage> byCode;
    for (const LocalPage &page : std::as_const(productPages)) {
        // A page without a number has no code and cannot be cited.
        if (page.number)
            byCode.insert(page.kind.prefix() + u'-' + QString::number(*page.number), page);
    }

    // Keyed by page, so a page cited by several pull requests gets one entry that collects their
    // numbers, in ascending order because the requests were made that way.
    QMap<QUuid, Related> related;
    QHash<QString, QStringList> sectionLines;
    for (const GitHubPull &pull : std::as_const(pulls)) {
        const QString text = pull.title + u'\n' + pull.body.value_or(QString()) + u'\n' + pull.headRef;
        const QList<LocalPage> pages = cited(text, byCode);
        for (const LocalPage &page : pages) {
            auto entry = related.find(page.id);
            if (entry == related.end())
                entry = related.insert(page.id, {page, {}});
            entry->pulls.append(pull.number);
        }
        // A pull request without a section gets no line, yet the pages it cites stay related to
        // the version.
        if (const std::optional<QString> section = ReleaseText::section(pull, !pages.isEmpty())) {
            const QString reference = MarkdownLink::make(u"#"_s + QString::number(pull.number), pull.htmlUrl);
            sectionLines[*section].append(u"- %1 (%2)"_s.arg(ReleaseText::cleanTitle(pull.title), reference));
        }
    }
    for (const QString &message : std::as_const(messages)) {
        // A commit that names a pull request is left to that pull request. The remaining commits
        // can add related pages, but no line of their own.
        if (!ReleaseText::pullNumbers(message).isEmpty())
            continue;
        for (const LocalPage &page : cited(message, byCode)) {
            if (!related.contains(page.id))
                related.insert(page.id, {page, {}});
        }
    }

    QList<Related> specs;
    for (const Related &entry : std::as_const(related)) {
        if (entry.page.kind == PageKind::spec)
            specs.append(entry);
    }
    std::stable_sort(specs.begin(), specs.end(), [](const Related &a, const Related &b) {
        // A spec without a number counts as 0 and comes first; the stable sort keeps equal numbers
        // in their earlier order.
        return a.page.number.value_or(0) < b.page.number.value_or(0);
    });
    QList<LocalPage> specPages;
    for (const Related &spec : std::as_const(specs))
        specPages.append(spec.page);

    for (const LocalPage &page : std::as_const(productPages)) {
        // The version may already have a page under another id, for example one the maker wrote.
        // Both names go through versionName to be comparable. That page only gains the relations
        // and its text stays; the result is nothing, so the release is not announced as new.
        if (page.kind == PageKind::changelog && ReleaseText::versionName(page.title) == version) {
            for (const Related &entry : std::as_const(related))
                m_state.relate(page.id, entry.page.id);
            finish(specPages);
            co_return std::nullopt;
        }
    }

    QStringList lines;
    const QString source = MarkdownLink::make(release.tagName, release.htmlUrl);
    // A page from the first pass is stored as published, so its text does not ask for the notes to
    // be checked and marked.
    lines.append(history ? u"_Escrita por Tavorn a partir del release %1 de GitHub._"_s.arg(source)
                         : u"_Escrita por Tavorn a partir del release %1 de GitHub. Revisa las notas y márcala como "
                           u"publicada._"_s.arg(source));
    lines.append(QString());
    lines.append(u"**Fecha de publicación:** "_s + spanishDate(release.publishedAt.value_or(m_state.clock().now())));
    // The fixed list sets the order of the headings, because the hash has none, and empty sections
    // get no heading.
    for (const QString &section : ReleaseText::sections) {
        if (sectionLines.value(section).isEmpty())
            continue;
        lines.append(QString());
        lines.append(u"## "_s + section);
        lines.append(sectionLines.value(section));
    }
    if (!specs.isEmpty()) {
        lines.append(QString());
        lines.append(u"## Specs que trae"_s);
        for (const Related &spec : std::as_const(specs)) {
            const QString label = spec.page.summary().code().value_or(QString()) + u' ' + spec.page.title;
            QString line = u"- "_s + MarkdownLink::make(label, PageLink::url(spec.page.id));
            // A spec cited by two pull requests ends in " · #12, #15"; one known only from a
            // commit has no such ending.
            if (!spec.pulls.isEmpty()) {
                QStringList refs;
                for (const qint64 number : spec.pulls)
                    refs.append(u"#"_s + QString::number(number));
                line += u" · "_s + refs.join(u", "_s);
            }
            lines.append(line);
        }
    }
    // Depends on the pull requests fetched, not on the sections: if none could be read, the
    // release's own notes stand in for them.
    if (pulls.isEmpty()) {
        const QString notes = release.body.value_or(QString()).trimmed();
        lines.append(QString());
        lines.append(u"## Notas del release en GitHub"_s);
        lines.append(notes.isEmpty() ? u"_El release no tiene descripción._"_s : notes);
    }

    double position = 1;
    bool anyTopLevel = false;
    for (const LocalPage &page : std::as_const(productPages)) {
        if (!page.parentID) {
            // The first top-level page replaces the starting 1 instead of being compared with it,
            // so negative positions count. A single page at -1 gives 0, and pages at 0, 4 and 2
            // give 5.
            position = anyTopLevel ? std::max(position, page.position + 1) : page.position + 1;
            anyTopLevel = true;
        }
    }
    LocalPage page
        = LocalPage::newIn(productID, std::nullopt, PageKind::changelog, position,
                           history ? PageStatus::published : PageStatus::draft, pageID, m_state.clock().now());
    page.title = version;
    page.content = lines.join(u'\n') + u'\n';
    QList<QUuid> relatedIDs = related.keys();
    // The map's keys follow the ordering of QUuid, which is not that of the text, so they are
    // sorted again by their lower-case form.
    std::sort(relatedIDs.begin(), relatedIDs.end(), [](const QUuid &a, const QUuid &b) {
        return a.toString(QUuid::WithoutBraces).toLower() < b.toString(QUuid::WithoutBraces).toLower();
    });
    page.related = relatedIDs;
    store->put(page);
    // The page and the launched specs are both in place before the sync is scheduled.
    finish(specPages);
    m_state.scheduleSync();
    co_return version;
}

void GitHubFeature::finish(const QList<LocalPage> &specs)
{
    for (const LocalPage &spec : specs) {
        // Only these three statuses move to launched; a spec in any other status is left alone, so
        // calling this again for the same specs changes nothing more. The edit goes by id because
        // the list holds copies.
        if (spec.status == PageStatus::concept_ || spec.status == PageStatus::design
            || spec.status == PageStatus::build)
            m_state.editMetadata(spec.id, [](LocalPage &page) { page.status = PageStatus::launched; });
    }
}

} // namespace tavorn
