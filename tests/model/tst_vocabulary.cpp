/*
 * Pins the page vocabulary to literal expected values: the raw text and order of every PageKind
 * and PageStatus, the statuses each kind offers, how old spec statuses are shown, and the texts
 * and tints tied to them. A slot ending in _data fills a table, and Qt Test runs the slot of the
 * same name once per row. The slots share no state, so each can run alone. A case renamed, added
 * or reordered fails here until these lists change with it.
 */
#include "model/PageKind.h"
#include "model/PageStatus.h"

#include "TavornTest.h"

#include <QSet>

using namespace Qt::StringLiterals;

using namespace tavorn;

class TestVocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValuesAreExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isKind");
        QTest::addColumn<bool>("isStatus");
        QTest::newRow("kind") << "changelog" << true << false;
        QTest::newRow("status") << "superseded" << false << true;
        // Differs from the raw value "spec" only in its capital: the lookup is case-sensitive.
        QTest::newRow("upper case") << "Spec" << false << false;
        QTest::newRow("label, not raw value") << "Lanzada" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // "draft" is a status, but the lookup doesn't trim, so the leading blank makes it unknown.
        QTest::newRow("blank around") << " draft" << false << false;
        QTest::newRow("plural") << "specs" << false << false;
    }
    void rawValuesAreExact()
    {
        QFETCH(QString, text);
        QFETCH(bool, isKind);
        QFETCH(bool, isStatus);
        QCOMPARE(PageKind::fromRawValue(text).has_value(), isKind);
        QCOMPARE(PageStatus::fromRawValue(text).has_value(), isStatus);
        // A failed QCOMPARE returns from the slot, so once here the optional is known to hold a
        // value and may be dereferenced.
        if (isKind)
            QCOMPARE(PageKind::fromRawValue(text)->rawValue(), text);
        if (isStatus)
            QCOMPARE(PageStatus::fromRawValue(text)->rawValue(), text);
    }

    // Every case reads back from its raw value, and the declaration order is
    // what sortOrder and order report.
    void casesRoundTripInDeclarationOrder()
    {
        const QStringList kindNames{"spec", "decision", "changelog", "doc"};
        // Comparing sizes first keeps the index below in range, and catches a case that was added
        // without a name here.
        QCOMPARE(PageKind::allCases().size(), kindNames.size());
        for (int i = 0; i < kindNames.size(); ++i) {
            const PageKind kind = PageKind::allCases()[i];
            QCOMPARE(kind.rawValue(), kindNames[i]);
            QCOMPARE(kind.id(), kindNames[i]);
            QCOMPARE(kind.sortOrder(), i);
            QCOMPARE(PageKind::fromRawValue(kind.rawValue()), kind);
        }
        // The position in this list is the expected order(): research is 0, launched 5, published
        // 16.
        const QStringList statusNames{"research", "discovery", "concept",    "design",   "build",    "launched",
                                      "idea",     "draft",     "review",     "approved", "done",     "proposed",
                                      "accepted", "rejected",  "superseded", "ready",    "published"};
        QCOMPARE(PageStatus::allCases().size(), statusNames.size());
        // Shrinks below the 17 names if two statuses compare equal, which the checks one by one
        // would not show.
        QSet<PageStatus> seen;
        for (int i = 0; i < statusNames.size(); ++i) {
            const PageStatus status = PageStatus::allCases()[i];
            QCOMPARE(status.rawValue(), statusNames[i]);
            QCOMPARE(status.order(), i);
            QCOMPARE(PageStatus::fromRawValue(status.rawValue()), status);
            QVERIFY(!status.label().isEmpty());
            seen.insert(status);
        }
        QCOMPARE(seen.size(), statusNames.size());
    }

    void kindsHaveTheirStatusesAndStart_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<PageStatus>("initial");
        QTest::addColumn<QString>("newTitle");
        QTest::addColumn<QString>("code");
        // concept is third in the list, so the initial status can't be taken as the first of
        // statuses(). The constant is concept_ because concept is a C++20 keyword; its raw value
        // has no underscore.
        QTest::newRow("spec starts as concept, not first phase")
            << PageKind(PageKind::spec) << "research discovery concept design build launched"
            << PageStatus(PageStatus::concept_) << ""
            << "S";
        QTest::newRow("decision") << PageKind(PageKind::decision) << "proposed accepted rejected superseded"
                                  << PageStatus(PageStatus::proposed) << ""
                                  << "D";
        // The trailing blank is part of the expected title; the other kinds start with no title
        // text.
        QTest::newRow("version has a title to finish")
            << PageKind(PageKind::changelog) << "draft published" << PageStatus(PageStatus::draft) << "Versión "
            << "V";
        QTest::newRow("guide") << PageKind(PageKind::doc) << "draft ready" << PageStatus(PageStatus::draft) << ""
                               << "G";
    }
    void kindsHaveTheirStatusesAndStart()
    {
        QFETCH(PageKind, kind);
        QFETCH(QString, statuses);
        QFETCH(PageStatus, initial);
        QFETCH(QString, newTitle);
        QFETCH(QString, code);
        QStringList names;
        for (const PageStatus status : kind.statuses())
            names << status.rawValue();
        // Raw values contain no blanks, so one joined string checks both which statuses there are
        // and their order.
        QCOMPARE(names.join(u' '), statuses);
        QCOMPARE(kind.initialStatus(), initial);
        QVERIFY(kind.statuses().contains(kind.initialStatus()));
        QCOMPARE(kind.newTitle(), newTitle);
        QCOMPARE(kind.prefix(), code);
        QCOMPARE(kind.relationTitle(), kind.plural());
        QVERIFY(kind.color().isPair());
    }

    void normalizedMapsOldSpecStatusesOntoPhases_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<PageStatus>("stored");
        QTest::addColumn<PageStatus>("shown");
        // Not one to one: review and approved both become design, so the old status can't be
        // recovered from the shown one.
        const QHash<PageStatus, PageStatus> specMapping{
            {PageStatus::idea, PageStatus::research}, {PageStatus::draft, PageStatus::concept_},
            {PageStatus::review, PageStatus::design}, {PageStatus::approved, PageStatus::design},
            {PageStatus::done, PageStatus::launched},
        };
        // Every stored status for every kind: only a spec's five old
        // statuses move; a decision stored as draft stays draft.
        for (const PageKind kind : PageKind::allCases()) {
            for (const PageStatus stored : PageStatus::allCases()) {
                // The second argument is the fallback for statuses outside the map: a spec stored
                // as idea expects research, one stored as build expects build.
                const PageStatus shown = kind == PageKind::spec ? specMapping.value(stored, stored) : stored;
                // 4 kinds times 17 statuses give 68 rows, each with its own name, such as "spec
                // idea".
                QTest::addRow("%s %s", qPrintable(kind.rawValue()), qPrintable(stored.rawValue()))
                    << kind << stored << shown;
            }
        }
    }
    void normalizedMapsOldSpecStatusesOntoPhases()
    {
        QFETCH(PageKind, kind);
        QFETCH(PageStatus, stored);
        QFETCH(PageStatus, shown);
        QCOMPARE(PageStatus::normalized(stored, kind), shown);
        // A spec's phase must stay a phase. A status foreign to specs, such as proposed, passes
        // through unchanged and is let by.
        if (kind == PageKind::spec)
            QVERIFY(PageStatus::normalized(stored, kind).isPhase() || !stored.isPhase());
    }

    void phasesCarryRoleAndExitCriteria()
    {
        QStringList phaseNames;
        for (const PageStatus status : PageStatus::allCases()) {
            QCOMPARE(status.isPhase(), PageStatus::phases().contains(status));
            QCOMPARE(status.isIdea(), status == PageStatus::research || status == PageStatus::discovery);
            QCOMPARE(status.pmRole().isEmpty(), !status.isPhase());
            // launched is the last phase: it has a role but no criteria for leaving it.
            QCOMPARE(status.exitCriteria().isEmpty(), !status.isPhase() || status == PageStatus::launched);
            QVERIFY(!status.pmRole().isNull()); // empty text, never missing
            if (status.isPhase())
                phaseNames << status.rawValue();
        }
        // Collected in allCases() order, so this fixes the sequence of the phases as well as their
        // membership.
        QCOMPARE(phaseNames.join(u' '), u"research discovery concept design build launched"_s);
        // Despite its name, the idea status doesn't count: isIdea() holds for research and
        // discovery.
        QVERIFY(!PageStatus(PageStatus::idea).isIdea());
        QCOMPARE(PageStatus(PageStatus::concept_).pmRole(), u"Recorta a lo mínimo que resuelve el problema"_s);
        QCOMPARE(PageStatus(PageStatus::build).exitCriteria(), u"Criterios cumplidos y publicada en una versión"_s);
    }

    void tintsFollowThePalette()
    {
        QCOMPARE(PageStatus(PageStatus::build).color(), Tint::pair({0xF0A445, 0xD9851F}));
        QCOMPARE(PageStatus(PageStatus::launched).color(), Tint::pair({0x4CB782, 0x2F9E68}));
        QCOMPARE(PageStatus(PageStatus::research).color(), Tint::pair({0x8B8B8B, 0x777777}));
        QCOMPARE(PageStatus(PageStatus::review).color(), Tint::system(SystemColor::orange));
        QCOMPARE(PageStatus(PageStatus::superseded).color().systemColor(), SystemColor::red);
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma inside the braces.
        QCOMPARE(PageKind(PageKind::decision).color().pairValue(), (ColorPair{0xB18CFF, 0x7B4FD6}));
        // Equality must tell the two forms of tint apart, even when the pair's numbers are all
        // zero.
        QVERIFY(Tint::pair({0x000000, 0x000000}) != Tint::system(SystemColor::secondary));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output is included below, after
// the full definition.
TAVORN_TEST_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"
