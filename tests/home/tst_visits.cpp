/*
 * Checks how VisitsState remembers visits and turns what happened since into a list of short news
 * items. Two marks per product are kept as JSON text in the defaults, each with a date and the
 * pages' statuses; beginVisit chooses the baseline from them and dismissVisit replaces it. Most
 * tests begin a visit, then change pages or set service data dated around the mark, and compare
 * the resulting texts and targets. Stored marks must be written before beginVisit and changes made
 * after it, or they would not play their part.
 */
#include "TavornTest.h"

#include "StateFixture.h"
#include "design/DesignState.h"
#include "home/VisitsState.h"
#include "platform/Uuid.h"
#include "services/connections/ConnectionsState.h"
#include "services/production/ProductionState.h"

#include <QJsonDocument>

using namespace tavorn;
using namespace tavorn::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Reads and writes the marks through the defaults directly, so the tests see what is really stored
// and not just what VisitsState holds in memory.
struct Fixture : StateFixture
{
    Product product = openWithProduct();

    std::optional<VisitMark> storedMark(const QString &key) const
    {
        const std::optional<QString> text = defaults.string(key);
        if (!text)
            return std::nullopt;
        // Text that is not JSON parses to an empty document, so fromJson gets an empty object and
        // decides what becomes of it.
        return VisitMark::fromJson(QJsonDocument::fromJson(text->toUtf8()).object());
    }
    void storeMark(const QString &key, const QDateTime &date)
    {
        // The stored mark has a date but an empty set of statuses. That still makes it a complete
        // mark, unlike one without the statuses entry.
        defaults.setValue(key, QString::fromUtf8(QJsonDocument(VisitMark{date, {}}.toJson()).toJson()));
    }
    LocalPage addSpec(const QString &title, PageStatus status, int number)
    {
        LocalPage page = addPage(product.id, PageKind::spec, title);
        page.status = status;
        // The number gives the spec its code in the news: number 1 is shown as S-1.
        page.number = number;
        state.store()->put(page);
        return page;
    }
    void setStatus(const LocalPage &page, PageStatus status)
    {
        // Works on a copy, so the caller's page keeps the old status while the store gets the new
        // one under the same id.
        LocalPage changed = page;
        changed.status = status;
        state.store()->put(changed);
    }
    void setSnapshot(const ProductionSnapshot &snapshot)
    {
        // Replaces the data of all products, so a second call does not add to the first.
        ProductionState::SnapshotByProduct all;
        all.insert(product.id, snapshot);
        state.production().setProduction(all);
    }
    QStringList texts() const
    {
        QStringList result;
        // The items are computed on each call and keep their order, so comparing the texts also
        // checks how the kinds of news are sorted.
        for (const SinceItem &item : state.visits().sinceLastVisit())
            result.append(item.text);
        return result;
    }
};

// Every commit gets its own random sha, so two of them are never the same commit even with equal
// titles. The date may be missing, which some tests need.
GitHubCommit commit(const QString &message, std::optional<QDateTime> date)
{
    GitHubCommit made;
    made.sha = QUuid::createUuid().toString();
    made.message = message;
    made.gitAuthorDate = std::move(date);
    return made;
}

} // namespace

class VisitsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void baselineIsTheLaterStoredMark_data()
    {
        QTest::addColumn<int>("visitAge"); // seconds before now; -1 for none
        QTest::addColumn<int>("nextAge");
        QTest::addColumn<int>("baselineAge");
        // With nothing stored the present is the baseline, so a first visit has no news.
        QTest::newRow("first visit ever") << -1 << -1 << 0;
        QTest::newRow("next visit only") << -1 << 300 << 300;
        // The later date wins whichever key holds it: of marks 100 and 300 seconds old, the one
        // from 100 seconds ago is taken.
        QTest::newRow("closed card is later") << 100 << 300 << 100;
        QTest::newRow("previous launch is later") << 500 << 300 << 300;
        QTest::newRow("tie") << 300 << 300 << 300;
    }

    void baselineIsTheLaterStoredMark()
    {
        QFETCH(int, visitAge);
        QFETCH(int, nextAge);
        QFETCH(int, baselineAge);
        Fixture f;
        const QDateTime now = f.clock.now();
        // The keys are spelled out here on purpose of comparison: if the prefix or the upper-case
        // form of the id changed, marks already stored would no longer be found.
        const QString visitKey = u"visit."_s + Uuid::upper(f.product.id);
        const QString nextKey = u"visitNext."_s + Uuid::upper(f.product.id);
        QCOMPARE(VisitsState::visitKey(f.product.id), visitKey);
        QCOMPARE(VisitsState::visitNextKey(f.product.id), nextKey);
        if (visitAge >= 0)
            f.storeMark(visitKey, now.addSecs(-visitAge));
        if (nextAge >= 0) {
            f.storeMark(nextKey, now.addSecs(-nextAge));
            // On a tie the next-visit mark is the one taken: tell them apart.
            if (visitAge == nextAge)
                f.defaults.setValue(
                    nextKey,
                    QString::fromUtf8(
                        QJsonDocument(VisitMark{now.addSecs(-nextAge), {{f.product.id, u"x"_s}}}.toJson()).toJson()));
        }
        // The page exists before the visit begins, so the mark of the present must contain it,
        // with the draft status a new page starts with.
        const LocalPage page = f.addPage(f.product.id, PageKind::doc, u"Guía"_s);

        f.state.visits().beginVisit(f.product.id);
        const VisitMark baseline = f.state.visits().visitMarks().value(f.product.id);
        QCOMPARE(baseline.date, now.addSecs(-baselineAge));
        if (visitAge >= 0 && visitAge == nextAge)
            QCOMPARE(baseline.statuses.value(f.product.id), u"x"_s);
        // The chosen baseline is written back under the visit key, while the next-visit key
        // receives the present. The next run can then compare with this visit even if the card is
        // never closed. In the row with ages 100 and 300, the first key keeps the date 100 seconds
        // ago and the second moves to now.
        QCOMPARE(f.storedMark(visitKey), std::optional(baseline));
        const VisitMark current{now, {{page.id, u"draft"_s}}};
        QCOMPARE(f.storedMark(nextKey), std::optional(current));

        // Once per run: a later call changes nothing, in memory or stored.
        f.clock.advance(60s);
        f.state.visits().beginVisit(f.product.id);
        QCOMPARE(f.state.visits().visitMarks().value(f.product.id), baseline);
        QCOMPARE(f.storedMark(nextKey), std::optional(current));
    }

    void damagedMarksCountAsAbsent()
    {
        Fixture f;
        f.defaults.setValue(VisitsState::visitKey(f.product.id), u"{\"date\": 1}"_s); // no statuses
        // This is not JSON at all, while the mark above parses but is incomplete. Neither may
        // serve as baseline, so the result is the same as on a first visit.
        f.defaults.setValue(VisitsState::visitNextKey(f.product.id), u"nada"_s);
        f.state.visits().beginVisit(f.product.id);
        QCOMPARE(f.state.visits().visitMarks().value(f.product.id).date, f.clock.now());
    }

    void closingMakesThePresentTheBaseline()
    {
        Fixture f;
        f.state.visits().beginVisit(f.product.id);
        // The spec is added after the visit began and is missing from its mark. It can appear in
        // the new baseline only if closing records the statuses again.
        const LocalPage spec = f.addSpec(u"Pago"_s, PageStatus::build, 1);
        f.clock.advance(60s);
        f.state.visits().dismissVisit(f.product.id);
        // Closing writes the same mark under both keys. If the next-visit key kept its older mark,
        // nothing would be lost, but the two would disagree about when the product was last seen.
        const VisitMark now{f.clock.now(), {{spec.id, u"build"_s}}};
        QCOMPARE(f.state.visits().visitMarks().value(f.product.id), now);
        QCOMPARE(f.storedMark(VisitsState::visitKey(f.product.id)), std::optional(now));
        QCOMPARE(f.storedMark(VisitsState::visitNextKey(f.product.id)), std::optional(now));
    }

    void pullNumber_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<int>>("number");
        QTest::newRow("merge") << u"Merge pull request #42 from ana/login"_s << std::optional(42);
        QTest::newRow("squash") << u"Arregla el menú (#17)"_s << std::optional(17);
        // A number counts only in parentheses or in the wording of a merge commit; a bare hash
        // usually mentions an issue.
        QTest::newRow("bare hash") << u"Cierra #5"_s << std::optional<int>();
        // The digits exceed the largest int, 2147483647. The result is no number, not a wrapped or
        // shortened one.
        QTest::newRow("overflow") << u"Algo (#99999999999)"_s << std::optional<int>();
        QTest::newRow("first of two") << u"(#3) y (#4)"_s << std::optional(3);
    }

    void pullNumber()
    {
        QFETCH(QString, title);
        QFETCH(std::optional<int>, number);
        QCOMPARE(VisitsState::pullNumber(title), number);
    }

    void commitsAndPullRequests_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("expected");
        // Pull requests are counted by number, so a merge commit and another commit that both name
        // 12 are one pull request.
        QTest::newRow("one pull, two commits")
            << QStringList{u"Merge pull request #12 from a/b"_s, u"Arregla el menú (#12)"_s}
            << QStringList{u"1 PR fusionado"_s};
        QTest::newRow("two pulls") << QStringList{u"Merge pull request #1 from a/b"_s, u"Otra (#2)"_s}
                                   << QStringList{u"2 PRs fusionados"_s};
        // A bare #5 does not make a commit a pull request, so all three are counted as plain
        // commits.
        QTest::newRow("plain commits") << QStringList{u"Uno"_s, u"Dos"_s, u"Cierra #5"_s}
                                       << QStringList{u"3 commits nuevos"_s};
        QTest::newRow("one commit") << QStringList{u"Uno"_s} << QStringList{u"1 commit nuevo"_s};
    }

    void commitsAndPullRequests()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, expected);
        Fixture f;
        f.state.visits().beginVisit(f.product.id);
        const QDateTime mark = f.clock.now();
        GitHubState gitHub;
        for (const QString &title : titles)
            gitHub.commits.append(commit(title, mark.addSecs(30)));
        // A commit dated exactly at the mark is old, and one without a date cannot be placed after
        // it. If these two counted, the row with pull request 12 would report three merged instead
        // of one.
        gitHub.commits.append(commit(u"Merge pull request #99 from viejo"_s, mark)); // not later
        gitHub.commits.append(commit(u"Sin fecha (#98)"_s, std::nullopt));
        ProductionSnapshot snapshot;
        snapshot.gitHub = gitHub;
        f.setSnapshot(snapshot);
        QCOMPARE(f.texts(), expected);
        QCOMPARE(f.state.visits().sinceLastVisit().first().target, SinceItem::Target::service(Service::github));
    }

    void launchedSpecs_data()
    {
        QTest::addColumn<int>("launched");
        QTest::addColumn<QString>("last");
        // Up to three launched specs get an item each; the rest share one. Five give three items
        // and one for the other two, hence four items at most.
        QTest::newRow("three") << 3 << QString();
        QTest::newRow("four") << 4 << u"1 spec más lanzada"_s;
        QTest::newRow("five") << 5 << u"2 specs más lanzadas"_s;
    }

    void launchedSpecs()
    {
        QFETCH(int, launched);
        QFETCH(QString, last);
        Fixture f;
        QList<LocalPage> specs;
        for (int i = 1; i <= launched; ++i)
            specs.append(f.addSpec(u"Spec %1"_s.arg(i), PageStatus::build, i));
        // This spec was launched before the mark and the one added after the visit has no earlier
        // status in it. Neither changed from another status, so neither is news; counting them
        // would raise the totals below.
        const LocalPage already = f.addSpec(u"Ya hecha"_s, PageStatus::launched, 50);
        f.state.visits().beginVisit(f.product.id);
        for (const LocalPage &spec : specs)
            f.setStatus(spec, PageStatus::launched);
        f.addSpec(u"Nueva y hecha"_s, PageStatus::launched, 60); // not in the mark
        Q_UNUSED(already);

        const QList<SinceItem> items = f.state.visits().sinceLastVisit();
        QCOMPARE(items.size(), std::min(launched, 4));
        QSet<QString> codes;
        for (const SinceItem &item : items.mid(0, 3)) {
            QCOMPARE(item.icon, u"checkmark.circle.fill"_s);
            QVERIFY(item.text.endsWith(u" pasó a Lanzada"_s));
            QCOMPARE(item.target.type(), SinceItem::Target::Case::page);
            // The first three characters are the whole code as long as the numbers have one digit,
            // as these do. With S-10 the codes would collapse into S-1.
            codes.insert(item.text.left(3));
        }
        QCOMPARE(codes.size(), 3); // three of the specs, each once
        if (launched == 3)
            QCOMPARE(codes, (QSet<QString>{u"S-1"_s, u"S-2"_s, u"S-3"_s}));
        else
            QCOMPARE(items.last().text, last);
        // The shared item stands for several pages, so it leads to the board instead of to one of
        // them.
        if (launched > 3)
            QCOMPARE(items.last().target, SinceItem::Target::screen(AppScreen::board()));
    }

    void newVersionsAndProductionParts()
    {
        Fixture f;
        const LocalPage old = f.addPage(f.product.id, PageKind::changelog, u"1.0"_s);
        f.state.visits().beginVisit(f.product.id);
        const QDateTime mark = f.clock.now();
        const LocalPage fresh = f.addPage(f.product.id, PageKind::changelog, u"1.1"_s);
        Q_UNUSED(old);

        ProductionSnapshot snapshot;
        // Three deployments test the limits: the newest failed, one was ready after the mark, and
        // one was ready exactly at it and so does not count. Creation times are milliseconds since
        // the epoch, held as a double.
        VercelDeployment ready, failed, before;
        ready.state = u"READY"_s;
        ready.created = double(mark.addSecs(10).toMSecsSinceEpoch());
        failed.uid = u"f"_s;
        failed.state = u"ERROR"_s;
        failed.created = double(mark.addSecs(20).toMSecsSinceEpoch());
        before.state = u"READY"_s;
        before.created = double(mark.toMSecsSinceEpoch());
        snapshot.vercel = VercelState{u"web"_s, {failed, ready, before}};
        ExpoState expo;
        auto build = [&](const QString &platform, const QString &version, int after) {
            ExpoBuild made;
            made.platform = platform;
            made.status = u"FINISHED"_s;
            made.appVersion = version;
            made.createdAt = mark.addSecs(after);
            return made;
        };
        // Each platform reports only its latest finished build after the mark: iOS 1.1 at 9
        // seconds hides 1.0 at 5, and 0.9 lies before the visit. iOS comes first in the news
        // although Android leads this list.
        expo.builds = {build(u"ANDROID"_s, u"2.0"_s, 5), build(u"IOS"_s, u"1.0"_s, 5), build(u"IOS"_s, u"1.1"_s, 9),
                       build(u"IOS"_s, u"0.9"_s, -5)};
        ExpoUpdate update;
        update.createdAt = mark.addSecs(3);
        // Both entries are equal and still count as two; updates are not merged.
        expo.updates = {update, update};
        snapshot.expo = expo;
        f.setSnapshot(snapshot);

        const QList<SinceItem> items = f.state.visits().sinceLastVisit();
        // The failure leads, followed by deployments, builds, updates and versions. Version 1.0 is
        // absent because it existed when the visit began.
        QCOMPARE(f.texts(),
                 (QStringList{u"El último despliegue de la web ha fallado"_s, u"1 despliegue de la web"_s,
                              u"Build de iOS 1.1 lista"_s, u"Build de Android 2.0 lista"_s, u"2 actualizaciones OTA"_s,
                              u"Versión 1.1 nueva"_s}));
        QVERIFY(items[0].bad);
        QCOMPARE(items[0].icon, u"exclamationmark.triangle.fill"_s);
        QCOMPARE(items[0].target, SinceItem::Target::service(Service::vercel));
        QVERIFY(!items[1].bad);
        QCOMPARE(items.last().target, SinceItem::Target::page(fresh.id));

        f.state.visits().open(items.last().target);
        QCOMPARE(f.state.selectedPageID(), std::optional(fresh.id));
        // Opening a service also clears the page selected just before; otherwise that page would
        // still count as selected on the service screen.
        f.state.visits().open(items[2].target);
        QCOMPARE(f.state.screen(), AppScreen::service(Service::expo));
        QCOMPARE(f.state.selectedPageID(), std::nullopt);
    }

    // New comments of each linked file, resolved ones too, but not the
    // connected account's own; every comment counts without a login.
    void figmaComments()
    {
        Fixture f;
        // The third file gets no entry in the design data below. It must be passed over without an
        // item.
        f.product.figmaFiles = {FigmaFileRef{u"K1"_s, u"Checkout"_s}, FigmaFileRef{u"K2"_s, u"Perfil"_s},
                                FigmaFileRef{u"K3"_s, u"Sin cargar"_s}};
        // The product here is only a copy, so the linked files take effect once the store has it.
        f.state.store()->setProducts({f.product});
        f.state.visits().beginVisit(f.product.id);
        const QDateTime mark = f.clock.now();
        auto comment = [&](const QString &handle, int after, bool resolved = false) {
            FigmaComment made;
            made.id = QUuid::createUuid().toString();
            made.user.handle = handle;
            made.createdAt = mark.addSecs(after);
            if (resolved)
                made.resolvedAt = mark.addSecs(after + 1);
            return made;
        };
        // In the first file three comments are later than the mark, one of them resolved, and the
        // last lies exactly at it. With the login set, its own comment drops out and two remain;
        // the second file has only an own comment and so gives no item.
        DesignState::FilesByKey files;
        files.insert(u"K1"_s,
                     DesignFileState{
                         std::nullopt,
                         {comment(u"ana"_s, 5), comment(u"yo"_s, 6), comment(u"bea"_s, 7, true), comment(u"ana"_s, 0)},
                         {},
                         {},
                         {},
                         {},
                         false});
        files.insert(u"K2"_s, DesignFileState{std::nullopt, {comment(u"yo"_s, 9)}, {}, {}, {}, {}, false});
        f.state.design().setDesign(files);
        f.state.connections().setFigmaLogin(u"yo"_s);
        QCOMPARE(f.texts(), QStringList{u"2 comentarios nuevos en Checkout"_s});
        QCOMPARE(f.state.visits().sinceLastVisit().first().target,
                 SinceItem::Target::screen(AppScreen::design(u"K1"_s)));
        // Without a login no comment can be recognised as one's own, so the counts rise from 2 to
        // 3 and from 0 to 1. The items follow at once, with no new visit.
        f.state.connections().setFigmaLogin(std::nullopt);
        QCOMPARE(f.texts(), (QStringList{u"3 comentarios nuevos en Checkout"_s, u"1 comentario nuevo en Perfil"_s}));
    }

    void nothingBeforeTheVisitBegins()
    {
        Fixture f;
        f.addPage(f.product.id, PageKind::changelog, u"1.0"_s);
        // Without a mark there is nothing to compare with, so even an existing version is not
        // reported as new.
        QVERIFY(f.state.visits().sinceLastVisit().isEmpty());
    }
};

TAVORN_TEST_MAIN(VisitsTest)
#include "tst_visits.moc"
