// The text rules by which releases and pull requests become pages.
#include "TavornTest.h"

#include "github/GitHubRecords.h"
#include "github/ReleaseText.h"

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// With no labels and an ordinary branch by default, the title alone decides the section; a case
// passes labels or a head when it tests them.
GitHubPull pullTitled(const QString &title, QStringList labels = {}, const QString &head = u"feature/x"_s)
{
    GitHubPull pull;
    pull.title = title;
    pull.labels = std::move(labels);
    pull.headRef = head;
    return pull;
}

} // namespace

class ReleaseTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stableIDs()
    {
        const QUuid product(u"00000000-0000-0000-0000-000000000001"_s);
        // The ids are spelled out so that a change in how they are derived fails here. The 5
        // opening their third group marks name-based UUIDs: the same input gives the same id on
        // every run.
        QCOMPARE(ReleaseText::stableID(product, 1), QUuid(u"3d8fc3c5-307f-5b22-96ec-fbf1eb8b2cd4"_s));
        QCOMPARE(ReleaseText::overviewID(product, u"owner/repo"_s), QUuid(u"c720fc81-b38c-52af-b753-c21bb206a518"_s));
        // Letter case in the repository's name does not count, so both spellings share one
        // overview id.
        QCOMPARE(ReleaseText::overviewID(product, u"Owner/Repo"_s), ReleaseText::overviewID(product, u"owner/repo"_s));
    }

    void codes()
    {
        // Codes come back in upper case, in text order and with repeats. V-2 has another letter,
        // xS-4 a letter in front and S-5a one behind, so none of them counts.
        QCOMPARE(ReleaseText::codes(u"ver s-12, D-3 y S-12; V-2, xS-4 y S-5a no"_s),
                 (QStringList{u"S-12"_s, u"D-3"_s, u"S-12"_s}));
        QCOMPARE(ReleaseText::codes(u"S-007"_s), QStringList{u"S-007"_s});
    }

    void pullNumbers()
    {
        const QSet<qint64> numbers
            = ReleaseText::pullNumbers(u"Merge pull request #12 from a/b\nfix (#7) https://github.com/o/r/pull/7"_s);
        // 7 stands in the text twice, as a bracketed reference and in the link, and once in the
        // set.
        QCOMPARE(numbers, (QSet<qint64>{12, 7}));
        // A number too large for a qint64 is left out, not turned into some other pull's number.
        QVERIFY(ReleaseText::pullNumbers(u"(#99999999999999999999999)"_s).isEmpty());
    }

    void cleanTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("clean");
        QTest::newRow("type, scope, bang, ref") << u"feat(auth)!: add login (#42)"_s << u"Add login"_s;
        QTest::newRow("docs") << u"docs: update readme (#15)"_s << u"Update readme"_s;
        // Without its type this title would be empty, so it comes back whole, trailing blank
        // included.
        QTest::newRow("nothing left") << u"chore: "_s << u"chore: "_s;
        QTest::newRow("capital type kept") << u"Fix: typo"_s << u"Fix: typo"_s;
        QTest::newRow("accented first letter") << u"fix: ética"_s << u"Ética"_s;
    }
    void cleanTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, clean);
        QCOMPARE(ReleaseText::cleanTitle(title), clean);
    }

    void versionNames_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("name");
        QTest::newRow("v") << u"v1.2.0"_s << u"1.2.0"_s;
        QTest::newRow("V") << u"V2"_s << u"2"_s;
        QTest::newRow("blanks") << u" \tv1.0 "_s << u"1.0"_s;
        // The v goes when a digit follows it; before a letter, or alone, it stays.
        QTest::newRow("word") << u"version-3"_s << u"version-3"_s;
        QTest::newRow("vNext") << u"vNext"_s << u"vNext"_s;
        QTest::newRow("lone v") << u"v"_s << u"v"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void versionNames()
    {
        QFETCH(QString, tag);
        QFETCH(QString, name);
        QCOMPARE(ReleaseText::versionName(tag), name);
    }

    void maintenanceAndSections()
    {
        QVERIFY(ReleaseText::isMaintenance(u"Bump lodash from 1 to 2"_s));
        QVERIFY(ReleaseText::isMaintenance(u"- chore: tidy"_s));
        QVERIFY(ReleaseText::isMaintenance(u"\n\nDocs update"_s));
        // Starts with the letters "ci", but not as a word of their own.
        QVERIFY(!ReleaseText::isMaintenance(u"Citation fix"_s));

        // The dependabot branch outweighs both the feat title and the bug label.
        QCOMPARE(ReleaseText::section(pullTitled(u"feat: x"_s, {u"bug"_s}, u"dependabot/npm"_s), true), std::nullopt);
        QCOMPARE(ReleaseText::section(pullTitled(u"Cita previa online"_s), false), std::nullopt);
        QCOMPARE(ReleaseText::section(pullTitled(u"Add x"_s, {u"Bug"_s}), true), u"Correcciones"_s);
        QCOMPARE(ReleaseText::section(pullTitled(u"Fix crash on start"_s), false), u"Correcciones"_s);
        QCOMPARE(ReleaseText::section(pullTitled(u"Add x"_s, {u"type: enhancement"_s}), false), u"Novedades"_s);
        QCOMPARE(ReleaseText::section(pullTitled(u"Featured list"_s), false), u"Novedades"_s);
        // Here the flag alone decides: the same title gives Novedades with true and Mejoras with
        // false.
        QCOMPARE(ReleaseText::section(pullTitled(u"Refactor sync"_s), true), u"Novedades"_s);
        QCOMPARE(ReleaseText::section(pullTitled(u"Refactor sync"_s), false), u"Mejoras"_s);
    }
};

TAVORN_TEST_MAIN(ReleaseTextTest)
#include "tst_releasetext.moc"
