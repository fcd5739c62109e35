// Connecting GitHub, linking a repository and the release check, against the
// local backend and the GitHub stand-in.
#include "BackendFixture.h"
#include "BlockingWait.h"
#include "GitHubServices.h"
#include "TavornTest.h"

#include "GoldenFile.h"
#include "github/GitHubFeature.h"
#include "github/ReleaseText.h"
#include "services/connections/ConnectionsState.h"
#include "services/production/ProductionState.h"
#include "start/ProjectState.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::blockingWait;
using test::failureOf;

namespace {

// Without notes the body key is left out altogether instead of being sent as an empty string.
QJsonObject release(qint64 id, const QString &tag, const QString &publishedAt, const QString &body = {})
{
    QJsonObject object{{u"id"_s, id},
                       {u"tag_name"_s, tag},
                       {u"draft"_s, false},
                       {u"prerelease"_s, false},
                       {u"published_at"_s, publishedAt},
                       {u"html_url"_s, u"https://github.com/octo/app/releases/tag/"_s + tag}};
    if (!body.isEmpty())
        object.insert(u"body"_s, body);
    return object;
}

// Newest first, one day apart, with IDs that rise with the date.
QJsonArray fiveReleases()
{
    return {release(105, u"v1.4.0"_s, u"2024-05-05T12:00:00Z"_s), release(104, u"v1.3.0"_s, u"2024-05-04T12:00:00Z"_s),
            release(103, u"v1.2.0"_s, u"2024-05-03T12:00:00Z"_s), release(102, u"v1.1.0"_s, u"2024-05-02T12:00:00Z"_s),
            release(101, u"v1.0.0"_s, u"2024-05-01T12:00:00Z"_s)};
}

} // namespace

class ReleaseCheckTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        test::BackendFixture f;
        test::GitHubServices services;
        QUuid productID;

        explicit Fixture(QJsonObject fixture)
        {
            fixture.insert(u"token"_s, u"gho_good"_s);
            services.load(fixture);
            github().setEndpoints(services.endpoints());
            blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
            productID = f.store().products().last().id;
            f.state->setHasDownloaded(true);
        }

        GitHubFeature &github() { return f.state->github(); }
        ConnectionsState &connections() { return f.state->connections(); }
        // Looks the product up afresh and returns a copy, so call it again after each change. If
        // the ID is not found, the result is an empty product.
        Product product() const
        {
            for (const Product &product : f.state->store()->products()) {
                if (product.id == productID)
                    return product;
            }
            return {};
        }
        QList<LocalPage> versionPages() const
        {
            QList<LocalPage> pages;
            for (const LocalPage &page : f.state->store()->pages()) {
                if (page.kind == PageKind::changelog)
                    pages.append(page);
            }
            // The store hands out pages by ID, not in display order. After sorting, last() is the
            // page with the highest position, which the tests take for the newest version.
            std::sort(pages.begin(), pages.end(),
                      [](const LocalPage &a, const LocalPage &b) { return a.position < b.position; });
            return pages;
        }
        // A pass over the linked repository asks for its releases once, so this count tells how
        // many passes have run.
        qsizetype releaseRequests() const { return services.requests(u"GET"_s, u"/repos/octo/app/releases"_s).size(); }
    };

    // The compare object is keyed by range, such as "v1.0.0...v2.0.0", with the commit titles
    // between the two tags as its value.
    static QJsonObject repoWith(const QJsonArray &releases, const QJsonArray &pulls = {},
                                const QJsonObject &compare = {})
    {
        return {{u"id"_s, 7},        {u"full_name"_s, u"octo/app"_s}, {u"private"_s, false}, {u"releases"_s, releases},
                {u"pulls"_s, pulls}, {u"compare"_s, compare}};
    }

private Q_SLOTS:
    // The refused token comes first, while nothing is stored, so the checks after it show that a
    // failed attempt leaves neither a keychain entry nor a login behind.
    void connectingStoresTheCredentialOnlyWhenGitHubTakesIt()
    {
        Fixture x(QJsonObject{{u"login"_s, u"octo"_s}});
        QCOMPARE(failureOf(x.github().connectGitHub(u"gho_bad"_s)).first,
                 u"GitHub no ha aceptado ese token. Revisa que lo hayas copiado entero."_s);
        QVERIFY(!x.f.keychain.load(u"github"_s));
        QVERIFY(!x.connections().gitHubLogin());

        // The spaces and the newline around the pasted token are trimmed before it is used and
        // stored.
        blockingWait(x.github().connectGitHub(u"  gho_good\n"_s));
        QCOMPARE(x.connections().gitHubToken(), u"gho_good"_s);
        QCOMPARE(x.connections().gitHubLogin(), u"octo"_s);
        // An exact text comparison works because QJsonObject keeps its keys sorted, so "login" is
        // written before "token".
        QCOMPARE(*x.f.keychain.load(u"github"_s), R"({"login":"octo","token":"gho_good"})");

        // What start-up reads back.
        x.connections().setGitHubToken(std::nullopt);
        // The line above clears the token in memory but leaves the keychain entry, from which
        // loadGitHub restores it.
        x.connections().loadGitHub();
        QCOMPARE(x.connections().gitHubToken(), u"gho_good"_s);
    }

    void repoNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        // Outer spaces, scheme, host and the ".git" ending go; the case of owner and name stays.
        QTest::newRow("web address") << u" https://github.com/Owner/Repo.git "_s << u"Owner/Repo"_s;
        QTest::newRow("ssh") << u"git@github.com:owner/repo.git"_s << u"owner/repo"_s;
        // The host is recognised without a scheme, and what follows the second piece is ignored.
        QTest::newRow("www tree") << u"www.github.com/owner/repo/tree/main"_s << u"owner/repo"_s;
        QTest::newRow("upper scheme") << u"HTTPS://github.com/owner/repo"_s << u"owner/repo"_s;
        // Empty pieces between slashes are skipped, so the doubled slash and the one at the end do
        // no harm.
        QTest::newRow("double slash") << u"owner//repo/"_s << u"owner/repo"_s;
        // The ending is matched by case, so ".GIT" counts as part of the name.
        QTest::newRow("suffix case") << u"owner/repo.GIT"_s << u"owner/repo.GIT"_s;
        QTest::newRow("one piece") << u"owner/"_s << QString();
        QTest::newRow("space") << u"owner/re po"_s << QString();
        QTest::newRow("ssh scheme") << u"ssh://git@github.com/owner/repo"_s << QString();
        // Only GitHub's own host is removed. Here "gitlab.com" stays as the first piece and "a"
        // becomes the second, so the result has the form of a name but is not a GitHub repository.
        QTest::newRow("other host") << u"https://gitlab.com/a/b"_s << u"gitlab.com/a"_s;
        // Pieces made up of dots alone are refused, both as owner and, in the next row, as
        // repository.
        QTest::newRow("dot dot") << u"../repo"_s << QString();
        QTest::newRow("dot") << u"owner/."_s << QString();
    }
    void repoNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        // A refused text gives no value, which becomes an empty string here to match the empty
        // names in the table.
        QCOMPARE(GitHubFeature::repoName(text).value_or(QString()), name);
    }

    void firstPassImportsTheThreeNewestThenOnlyNewerOnes()
    {
        Fixture x(QJsonObject{{u"repos"_s, QJsonArray{repoWith(fiveReleases())}}});
        // Linking runs the first pass itself. Of the five releases it takes the three newest and
        // publishes them at once, from oldest to newest, so that 1.4.0 ends up last.
        blockingWait(x.github().setGitHubRepo(u"octo/app"_s, x.productID));

        QCOMPARE(x.product().githubRepo, u"octo/app"_s);
        QCOMPARE(x.github().gitHubNotes().value(x.productID), u"Nuevas versiones desde GitHub: 1.2.0, 1.3.0, 1.4.0"_s);
        QStringList titles;
        for (const LocalPage &page : x.versionPages()) {
            titles.append(page.title);
            QCOMPARE(page.status, PageStatus::published);
        }
        QCOMPARE(titles, (QStringList{u"1.2.0"_s, u"1.3.0"_s, u"1.4.0"_s}));
        // The mark is the publication time of the newest release, written with milliseconds. Later
        // passes import what was published after it, which keeps 1.0.0 and 1.1.0 out for good.
        QCOMPARE(x.product().githubSyncedAt, u"2024-05-05T12:00:00.000Z"_s);
        QVERIFY(!x.f.state->github().gitHubChecking());
        // Production was read again with the repository.
        QVERIFY(x.f.state->production().production().value(x.productID).gitHub);

        // A later pass: only the release published after the mark, as a draft.
        QJsonArray releases = fiveReleases();
        // The notes use Windows line ends, so this release also takes such text through the
        // import.
        releases.prepend(release(106, u"v1.5.0"_s, u"2024-05-06T12:00:00Z"_s, u"Notas\r\nde la versión"_s));
        // This load does not go through the Fixture constructor, so the accepted token has to be
        // given again.
        x.services.load(QJsonObject{{u"token"_s, u"gho_good"_s}, {u"repos"_s, QJsonArray{repoWith(releases)}}});
        blockingWait(x.github().checkGitHub(false));
        QCOMPARE(x.versionPages().size(), 3); // checked less than 600 s ago
        // Forcing skips the time limit. One new release gives the singular note, and its page
        // waits as a draft, unlike those of the first pass.
        blockingWait(x.github().checkGitHub(true));
        QCOMPARE(x.versionPages().size(), 4);
        QCOMPARE(x.versionPages().last().status, PageStatus::draft);
        QCOMPARE(x.github().gitHubNotes().value(x.productID), u"Nueva versión desde GitHub: 1.5.0"_s);
        QCOMPARE(x.product().githubSyncedAt, u"2024-05-06T12:00:00.000Z"_s);
    }

    void versionPageMatchesItsGoldenFile()
    {
        const QJsonObject pull12{{u"number"_s, 12},
                                 {u"title"_s, u"feat: add login (#12)"_s},
                                 {u"body"_s, u"Implements S-1."_s},
                                 {u"html_url"_s, u"https://github.com/octo/app/pull/12"_s},
                                 {u"labels"_s, QJsonArray()},
                                 {u"head"_s, QJsonObject{{u"ref"_s, u"login"_s}}}};
        const QJsonObject pull13{{u"number"_s, 13},
                                 {u"title"_s, u"fix(api): wrong redirect"_s},
                                 {u"html_url"_s, u"https://github.com/octo/app/pull/13"_s},
                                 {u"labels"_s, QJsonArray()},
                                 {u"head"_s, QJsonObject{{u"ref"_s, u"fix-redirect"_s}}}};
        const QJsonObject pull14{
            {u"number"_s, 14},           {u"title"_s, u"Bump lodash"_s},
            {u"body"_s, u"S-2"_s},       {u"html_url"_s, u"https://github.com/octo/app/pull/14"_s},
            {u"labels"_s, QJsonArray()}, {u"head"_s, QJsonObject{{u"ref"_s, u"dependabot/npm/lodash"_s}}}};
        // The notes name pulls 12 and 13. Pull 14 is named only by a commit title in the compare
        // answer, so the page needs both sources.
        const QJsonArray releases{release(202, u"v2.0.0"_s, u"2025-03-05T12:00:00Z"_s,
                                          u"- feat: add login (#12)\n- Merge pull request #13"_s),
                                  release(201, u"v1.0.0"_s, u"2025-03-01T12:00:00Z"_s)};
        Fixture x(QJsonObject{
            {u"repos"_s,
             QJsonArray{repoWith(releases, {pull12, pull13, pull14},
                                 {{u"v1.0.0...v2.0.0"_s, QJsonArray{u"Tidy S-3 (#14)"_s, u"Touch D-1"_s}}})}}});

        // Specs S-1 (build), S-2 (research), S-3 and the decision D-1.
        QList<LocalPage> cited;
        // The position passed to newIn is the page's number, so the specs stand at 1, 2 and 3 and
        // the decision at 1. The IDs are fixed, ending in 1 to 4, because page links contain them
        // and the golden text must not vary. The pattern has room for one digit, so at most nine
        // pages can be added.
        const auto add = [&](PageKind kind, int number, const QString &title, PageStatus status) {
            LocalPage page = LocalPage::newIn(x.productID, std::nullopt, kind, number, status,
                                              QUuid(u"00000000-0000-0000-0000-00000000000%1"_s.arg(cited.size() + 1)),
                                              QDateTime::currentDateTimeUtc());
            page.title = title;
            page.number = number;
            x.f.store().put(page);
            cited.append(page);
        };
        add(PageKind::spec, 1, u"Entrar"_s, PageStatus::build);
        add(PageKind::spec, 2, u"Dependencias"_s, PageStatus::research);
        // The enumerator ends in an underscore because "concept" is a keyword since C++20.
        add(PageKind::spec, 3, u"Orden"_s, PageStatus::concept_);
        add(PageKind::decision, 1, u"Servidor"_s, PageStatus::draft);

        const GitHubClient gitHub(std::nullopt, x.services.endpoints());
        const GitHubRelease newest = GitHubRelease::fromJson(releases.at(0).toObject());
        // The older release sets the start of the range: its tag and the newer one form the key
        // "v1.0.0...v2.0.0" used above.
        const GitHubRelease older = GitHubRelease::fromJson(releases.at(1).toObject());
        const auto name
            = blockingWait(x.github().importRelease(newest, older, u"octo/app"_s, x.productID, false, gitHub));
        QCOMPARE(name, u"2.0.0"_s);

        // The page ID is derived from the product and GitHub's release ID, so it can be worked out
        // here and is the same on a second import.
        const LocalPage page = x.f.store().pages().value(ReleaseText::stableID(x.productID, 202));
        QCOMPARE(page.content, TAVORN_GOLDEN(u"version-page.md"_s));
        QCOMPARE(page.status, PageStatus::draft);
        QCOMPARE(page.position, 4.0); // after the top-level pages at 1, 2 and 3
        // S-1 and S-2 are cited in the texts of pulls 12 and 14, D-1 in a commit without a pull.
        // S-3 is missing: it appears only in the commit title that points to pull 14, and that
        // does not count as a citation.
        QCOMPARE(page.related, (QList<QUuid>{cited.at(0).id, cited.at(1).id, cited.at(3).id}));
        // S-1 was in build and moves to launched with the release; S-2 was still in research and
        // keeps its status.
        QCOMPARE(x.f.store().pages().value(cited.at(0).id).status, PageStatus::launched);
        QCOMPARE(x.f.store().pages().value(cited.at(1).id).status, PageStatus::research);

        // The same release again: nothing is asked or written.
        x.services.stubs.clearRequestLog();
        QCOMPARE(blockingWait(x.github().importRelease(newest, older, u"octo/app"_s, x.productID, false, gitHub)),
                 std::nullopt);
        QVERIFY(x.services.stubs.requestLog().entries().isEmpty());
    }

    void linksFromGitHubKeepToTheEditorsRule()
    {
        // Addresses the editor would not follow lose their link; titles keep
        // their own text, "%1" included, and a spec title its words only.
        const QJsonObject pull{{u"number"_s, 12},           {u"title"_s, u"feat: cuenta el 100%1 (#12)"_s},
                               {u"body"_s, u"S-1"_s},       {u"html_url"_s, u"javascript:alert(1)"_s},
                               {u"labels"_s, QJsonArray()}, {u"head"_s, QJsonObject{{u"ref"_s, u"count"_s}}}};
        QJsonObject source = release(301, u"v3.0.0"_s, u"2025-03-05T12:00:00Z"_s, u"- (#12)"_s);
        // Replaces the https address that release() filled in.
        source.insert(u"html_url"_s, u"file:///etc/passwd"_s);
        Fixture x(QJsonObject{{u"repos"_s, QJsonArray{repoWith({source}, {pull})}}});
        LocalPage spec
            = LocalPage::newIn(x.productID, std::nullopt, PageKind::spec, 1, PageStatus::build,
                               QUuid(u"00000000-0000-0000-0000-000000000001"_s), QDateTime::currentDateTimeUtc());
        // The brackets would clash with Markdown's link syntax, so the link text below reads
        // "Entrar beta".
        spec.title = u"Entrar [beta]"_s;
        spec.number = 1;
        x.f.store().put(spec);

        const GitHubClient gitHub(std::nullopt, x.services.endpoints());
        // Without an older release there is no range to compare, so pull 12 is found through the
        // "(#12)" in the notes.
        QVERIFY(blockingWait(x.github().importRelease(GitHubRelease::fromJson(source), std::nullopt, u"octo/app"_s,
                                                      x.productID, true, gitHub)));
        const QStringList lines
            = x.f.store().pages().value(ReleaseText::stableID(x.productID, 301)).content.split(u'\n');
        QCOMPARE(lines.at(0), u"_Escrita por Tavorn a partir del release v3.0.0 de GitHub._"_s);
        // This looks for a whole line, so a link left around the number would make it fail. "%1"
        // survives only if the title is not used as a pattern for a later arg() call.
        QVERIFY(lines.contains(u"- Cuenta el 100%1 (#12)"_s));
        QVERIFY(lines.contains(u"- [S-1 Entrar beta](tavorn://page/00000000-0000-0000-0000-000000000001) · #12"_s));
    }

    // The owner is dropped, dashes and underscores become spaces, and only the first letter is
    // raised: "b_c-d" gives "B c d".
    void productNames_data()
    {
        QTest::addColumn<QString>("repo");
        QTest::addColumn<QString>("name");
        QTest::newRow("dashes and underscores") << u"octo-org/my-cool_app"_s << u"My cool app"_s;
        QTest::newRow("both kinds") << u"a/b_c-d"_s << u"B c d"_s;
        QTest::newRow("case kept") << u"ana/tiendaOnline"_s << u"TiendaOnline"_s;
    }
    void productNames()
    {
        QFETCH(QString, repo);
        QFETCH(QString, name);
        QCOMPARE(GitHubFeature::productName(repo), name);
    }

    // A provisionally named product takes the repository's name and a new
    // slug; a named one keeps its name.
    void linkingNamesAProvisionalProduct()
    {
        Fixture x(QJsonObject{{u"repos"_s, QJsonArray{repoWith(fiveReleases())}}});
        blockingWait(x.f.state->updateProduct(x.productID, ProjectState::unnamedProduct, QString()));
        blockingWait(x.github().setGitHubRepo(u"octo/app"_s, x.productID));
        QCOMPARE(x.product().name, u"App"_s);
        // The slug is the name in lower case plus six hex digits. Only their form is checked, and
        // the slug is printed on failure.
        QVERIFY2(QRegularExpression(u"^app-[0-9a-f]{6}$"_s).match(x.product().slug).hasMatch(),
                 qPrintable(x.product().slug));
        QCOMPARE(x.product().githubRepo, u"octo/app"_s);

        blockingWait(x.f.state->updateProduct(x.productID, u"Alfa"_s, QString()));
        // Read after the rename, so that the comparison below covers the second linking alone.
        const QString slug = x.product().slug;
        blockingWait(x.github().setGitHubRepo(u"octo/app"_s, x.productID));
        QCOMPARE(x.product().name, u"Alfa"_s);
        QCOMPARE(x.product().slug, slug);
    }

    // The refusal is said; the account stays until the user changes it.
    void aRefusedTokenIsSaidAndKept()
    {
        Fixture x(QJsonObject{{u"repos"_s, QJsonArray{repoWith(fiveReleases())}}});
        // Linked while no token is set, so this pass succeeds and the error below can only come
        // from the check with the refused token.
        blockingWait(x.github().setGitHubRepo(u"octo/app"_s, x.productID));
        x.connections().setGitHubToken(u"gho_revoked"_s);
        // The content does not matter; the entry is there so that its removal would be noticed.
        x.f.keychain.save("{}", u"github"_s);
        // Forced, because linking has just run a check and an unforced one would be skipped.
        blockingWait(x.github().checkGitHub(true));
        QCOMPARE(x.connections().gitHubToken(), u"gho_revoked"_s);
        QVERIFY(x.f.keychain.load(u"github"_s));
        QCOMPARE(x.github().gitHubErrors().value(x.productID),
                 u"GitHub ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s);
    }

    void aForcedCheckDuringAPassRunsOneMore()
    {
        Fixture x(QJsonObject{{u"repos"_s, QJsonArray{repoWith(fiveReleases())}}});
        blockingWait(x.github().setGitHubRepo(u"octo/app"_s, x.productID));
        // Linking has already made requests, so the count is taken as a difference.
        const qsizetype before = x.releaseRequests();
        // Not awaited yet. The pass starts with the call itself, which is why gitHubChecking is
        // already true on the next line.
        auto running = x.github().checkGitHub(true);
        QVERIFY(x.github().gitHubChecking());
        // This call arrives during the first pass. It neither joins that pass, which would give
        // one more request, nor returns early: when it is done, the running pass and one further
        // pass have both asked, which gives two.
        blockingWait(x.github().checkGitHub(true));
        QCOMPARE(x.releaseRequests(), before + 2);
        // Waited for before the fixture is destroyed, so the pass does not outlive the state it
        // works on. Only then is the checking flag tested.
        blockingWait(std::move(running));
        QVERIFY(!x.github().gitHubChecking());
    }
};

TAVORN_TEST_MAIN(ReleaseCheckTest)
#include "tst_releasecheck.moc"
