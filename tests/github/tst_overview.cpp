// The overview page written from a repository.
#include "BackendFixture.h"
#include "BlockingWait.h"
#include "GitHubServices.h"
#include "TavornTest.h"

#include "GoldenFile.h"
#include "github/GitHubFeature.h"
#include "github/OverviewMarkdown.h"
#include "github/ReleaseText.h"

#include <QFile>
#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::blockingWait;

namespace {

// The merge date decides two things: an empty one gives an open pull without a merged_at key, any
// other a closed pull that has one. The times used are noon UTC, which keeps the same calendar
// date in local zones from UTC-12 to just under UTC+12.
QJsonObject pullJson(qint64 number, const QString &title, const QString &mergedAt, const QString &head = u"work"_s,
                     bool draft = false)
{
    QJsonObject pull{{u"number"_s, number},
                     {u"title"_s, title},
                     {u"html_url"_s, u"https://github.com/octo/app/pull/%1"_s.arg(number)},
                     {u"labels"_s, QJsonArray()},
                     {u"head"_s, QJsonObject{{u"ref"_s, head}}},
                     {u"draft"_s, draft},
                     {u"state"_s, mergedAt.isEmpty() ? u"open"_s : u"closed"_s}};
    if (!mergedAt.isEmpty())
        pull.insert(u"merged_at"_s, mergedAt);
    return pull;
}

// Goes through the client's own decoder, so the tests work on pulls built from JSON as a reply
// would be, not on hand-filled structs.
QList<GitHubPull> pulls(const QJsonArray &array)
{
    return decodeGitHubList<GitHubPull>(array);
}

// Mixes text worth quoting with a badge, a code block, a table row and a later section. The raw
// string ends at the first closing parenthesis followed by a quote, so that pair must not appear
// in the text.
const QString readme = uR"(# App

[![build](https://x/badge.svg)](https://x)

Una app para organizar tus cosas.

App ayuda a quien <b>hace</b> productos a no perder el hilo de lo que quiere construir.

```
npm install app
```

| tabla | de cosas que no cuentan nada de lo que es la app |

Segundo párrafo que explica con calma por qué existe esta herramienta.

## Instalación

Esto ya no se lee porque va después del primer apartado.
)"_s;

} // namespace

// Checks the overview page at two levels. The first tests hand inputs straight to
// OverviewMarkdown, with a fixed date and no network. The last one links a repository through the
// app state and follows the stored page through writing, repeating and deletion.
class OverviewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markdownMatchesItsGoldenFile()
    {
        OverviewMarkdown::Inputs in;
        in.info = GitHubRepoInfo::fromJson({{u"full_name"_s, u"octo/app"_s},
                                            {u"html_url"_s, u"https://github.com/octo/app"_s},
                                            {u"description"_s, u"  Una app para organizar tus cosas "_s},
                                            {u"homepage"_s, u"\thttps://app.example.com "_s},
                                            {u"topics"_s, QJsonArray{u"productividad"_s, u"notas"_s}},
                                            {u"created_at"_s, u"2024-01-10T12:00:00Z"_s}});
        // The sizes add up to 1000, so a tenth of each is its percentage. The same numbers are
        // traced in languageSharesAndTitles.
        in.languages = {{u"Swift"_s, 700}, {u"TypeScript"_s, 200}, {u"Shell"_s, 60},
                        {u"CSS"_s, 25},    {u"HTML"_s, 10},        {u"Ruby"_s, 5}};
        in.readme = readme;
        // Newest first, covering a bracketed topic, a scope with "!", a dependency branch and a
        // plain title.
        in.merged = pulls({pullJson(31, u"[Auth] fix(login): wrong redirect (#31)"_s, u"2025-03-05T12:00:00Z"_s),
                           pullJson(30, u"feat(api client)!: add paging"_s, u"2025-03-04T12:00:00Z"_s),
                           pullJson(29, u"Bump lodash"_s, u"2025-03-03T12:00:00Z"_s, u"dependabot/npm/lodash"_s),
                           pullJson(28, u"Refactor sync"_s, u"2025-03-01T12:00:00Z"_s)});
        in.open = pulls({pullJson(40, u"feat: dark mode"_s, QString(), u"dark"_s, true),
                         pullJson(41, u"chore: tidy"_s, QString())});
        in.releases
            = decodeGitHubList<GitHubRelease>(QJsonArray{QJsonObject{{u"id"_s, 2},
                                                                     {u"tag_name"_s, u"v1.1.0"_s},
                                                                     {u"draft"_s, false},
                                                                     {u"prerelease"_s, false},
                                                                     {u"published_at"_s, u"2025-02-20T12:00:00Z"_s},
                                                                     {u"html_url"_s, u"u"_s}},
                                                         QJsonObject{{u"id"_s, 1},
                                                                     {u"tag_name"_s, u"v1.0.0"_s},
                                                                     {u"draft"_s, false},
                                                                     {u"prerelease"_s, false},
                                                                     {u"published_at"_s, u"2025-01-20T12:00:00Z"_s},
                                                                     {u"html_url"_s, u"u"_s}}});
        // The date is passed in, so the page does not change with the day on which the test runs.
        const QString written = OverviewMarkdown::markdown(in, QDate(2025, 3, 6));
        // On a mismatch the whole page is saved to the output folder, where it can be compared
        // with the golden file. This has to come before QCOMPARE, which leaves the function when
        // it fails.
        if (written != TAVORN_GOLDEN(u"overview.md"_s)) {
            QFile out(test::outputDir() + u"/overview.md"_s);
            if (out.open(QIODevice::WriteOnly))
                out.write(written.toUtf8());
        }
        QCOMPARE(written, TAVORN_GOLDEN(u"overview.md"_s));
    }

    // One Inputs object is reused and only its merged pulls are replaced, so the differences
    // between the steps come from those pulls. The repository has neither description nor README,
    // which the first check relies on.
    void recentWorkLines()
    {
        OverviewMarkdown::Inputs in;
        in.info = GitHubRepoInfo::fromJson({{u"full_name"_s, u"octo/bare"_s}, {u"html_url"_s, u"h"_s}});
        const QString bare = OverviewMarkdown::markdown(in, QDate(2025, 3, 6));
        QVERIFY(bare.contains(u"_GitHub no cuenta qué es: el repositorio no tiene descripción ni README."_s));
        QVERIFY(bare.contains(u"_Aún no hay PRs fusionados."_s));

        // This pull and the next differ only in number and title; branch, labels and date are the
        // same. It is therefore the title "Bump x" that makes it maintenance.
        in.merged = pulls({pullJson(1, u"Bump x"_s, u"2025-03-05T12:00:00Z"_s)});
        QVERIFY(OverviewMarkdown::markdown(in, QDate(2025, 3, 6))
                    .contains(u"_Los últimos PRs son de mantenimiento (dependencias, CI…)._"_s));

        // A single change gets the singular sentence with one date. The newlines in the expected
        // text make sure that it stands on a line of its own.
        in.merged = pulls({pullJson(2, u"Add search"_s, u"2025-03-05T12:00:00Z"_s)});
        QVERIFY(OverviewMarkdown::markdown(in, QDate(2025, 3, 6))
                    .contains(u"\nEl último cambio, del 5 de marzo de 2025.\n"_s));

        QJsonArray many;
        // Pull N is merged on day N of March, padded to two digits (7 gives 2025-03-07), newest
        // first. Of the 25, the 20 newest are 25 down to 6, hence the range from 6 to 25 March.
        for (int number = 25; number >= 1; --number)
            many.append(pullJson(number, u"Add thing %1"_s.arg(number),
                                 u"2025-03-%1T12:00:00Z"_s.arg(number, 2, 10, QChar(u'0'))));
        in.merged = pulls(many);
        const QString text = OverviewMarkdown::markdown(in, QDate(2025, 3, 26));
        QVERIFY(text.contains(u"Los 20 últimos cambios, del 6 de marzo de 2025 al 25 de marzo de 2025."_s));
        // The closing bracket belongs to the search: "#5" alone could also match a longer number
        // that starts with 5, while "#5]" matches pull 5 only.
        QVERIFY(text.contains(u"#6]"_s) && !text.contains(u"#5]"_s));
    }

    void languageSharesAndTitles()
    {
        // Shares are taken of the full total of 1000, including languages that are not shown: 700
        // gives 70 %, where the four listed ones alone (985) would give 71 %. D's 2.5 % rounds up
        // to 3 %, and E at 1 % and F at 0.5 % are left out.
        QCOMPARE(OverviewMarkdown::languageShares(
                     {{u"A"_s, 700}, {u"B"_s, 200}, {u"C"_s, 60}, {u"D"_s, 25}, {u"E"_s, 10}, {u"F"_s, 5}}),
                 u"A 70 %, B 20 %, C 6 %, D 3 %"_s);
        // A share of 2 % is still listed.
        QCOMPARE(OverviewMarkdown::languageShares({{u"A"_s, 98}, {u"B"_s, 2}}), u"A 98 %, B 2 %"_s);
        // No languages gives an empty text, with no division by a zero total.
        QCOMPARE(OverviewMarkdown::languageShares({}), QString());
        // The bracketed "Auth" wins over the scope "login". The prefix and the trailing pull
        // number are cut, and the first letter is raised. Without brackets, as in the last check,
        // the scope becomes the topic.
        const auto [topic, title] = OverviewMarkdown::topicAndTitle(u"[Auth] fix(login): wrong redirect (#31)"_s);
        QCOMPARE(topic, u"Auth"_s);
        QCOMPARE(title, u"Wrong redirect"_s);
        QCOMPARE(OverviewMarkdown::topicAndTitle(u"feat(api client)!: add paging"_s).first, u"Api client"_s);
    }

    void writtenOnceForAProductAndItsRepository()
    {
        test::BackendFixture f;
        test::GitHubServices services;
        services.load(QJsonObject{
            {u"repos"_s,
             QJsonArray{QJsonObject{{u"id"_s, 1}, {u"full_name"_s, u"octo/app"_s}, {u"readme"_s, readme}}}}});
        f.state->github().setEndpoints(services.endpoints());
        blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
        const QUuid productID = f.store().products().last().id;
        // An empty result means that no page was written.
        QCOMPARE(blockingWait(f.state->github().writeOverview(productID)), std::nullopt); // no repository yet

        // Linking writes the page itself; writeOverview is not called in between. The name is
        // typed as "Octo/App", yet the page is found under the ID for "octo/app", so the typed
        // case does not reach the ID.
        blockingWait(f.state->github().setGitHubRepo(u"Octo/App"_s, productID));
        const QUuid pageID = ReleaseText::overviewID(productID, u"octo/app"_s);
        const LocalPage page = f.store().pages().value(pageID);
        QCOMPARE(page.title, u"Visión general"_s);
        QCOMPARE(page.kind, PageKind::doc);
        // The README has "<b>hace</b>" here: the tags are dropped and the word stays.
        QVERIFY(page.content.contains(u"\n\nApp ayuda a quien hace productos"_s));
        // The page already exists under its derived ID, so a second call writes nothing.
        QCOMPARE(blockingWait(f.state->github().writeOverview(productID)), std::nullopt);

        // Deleted here and not yet sent: not written again.
        f.state->setSelectedProductID(productID);
        QCOMPARE(f.state->github().overviewPage()->id, pageID);
        // Both calls are needed: remove takes the page out of the store, and markDeleted leaves
        // the record by which writeOverview knows not to bring it back.
        f.store().remove(pageID);
        f.store().markDeleted(pageID);
        QCOMPARE(blockingWait(f.state->github().writeOverview(productID)), std::nullopt);
        // Counted by title rather than by ID, so that a copy written under another ID would show
        // up as well.
        qsizetype overviews = 0;
        for (const LocalPage &stored : f.store().pages())
            overviews += stored.title == u"Visión general"_s ? 1 : 0;
        QCOMPARE(overviews, 0);
    }
};

TAVORN_TEST_MAIN(OverviewTest)
#include "tst_overview.moc"
