/*
 * Pins down the text formats the program reads and writes: UUIDs, dates as seconds or ISO text,
 * and the counting, trimming, sorting and folding of text. The parsers are tested mostly by what
 * they refuse, with one row for each broken rule, and a refusal shows as an empty result rather
 * than an exception. Expected values are literals worked out by hand, so a change of format shows
 * up here instead of cancelling out in a round trip. The tests share no state and can run in any
 * order.
 */
#include "TavornTest.h"

#include "platform/Dates.h"
#include "platform/Text.h"
#include "platform/Uuid.h"

using namespace Qt::StringLiterals;

using namespace tavorn;

class FormatsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void uuidBothCases()
    {
        // The result is dereferenced unchecked, so this literal has to stay a valid UUID.
        const QUuid id = *Uuid::parse(u"0B7C2E9A-3F1D-4C55-9E2A-6D1F0A8B4C21");
        QCOMPARE(Uuid::lower(id), u"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s);
        QCOMPARE(Uuid::upper(id), u"0B7C2E9A-3F1D-4C55-9E2A-6D1F0A8B4C21"_s);
        QCOMPARE(Uuid::parse(Uuid::lower(id)), id);
    }

    // Each row spoils a valid UUID in one way, apart from the empty one. Braces are among them
    // although QUuid itself reads them.
    void uuidStrict_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("braces") << "{0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21}";
        QTest::newRow("short") << "0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c2";
        QTest::newRow("no dashes") << "0b7c2e9a3f1d4c559e2a6d1f0a8b4c21";
        QTest::newRow("not hex") << "0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c2g";
        // Still 36 characters with four dashes, but the first dash is at index 9 instead of 8, so
        // checking length and dash count would not catch it.
        QTest::newRow("dash moved") << "0b7c2e9a3-f1d-4c55-9e2a-6d1f0a8b4c21";
        QTest::newRow("empty") << "";
    }
    void uuidStrict()
    {
        QFETCH(QString, text);
        QVERIFY(!Uuid::parse(text));
    }

    void referenceDateRoundTrip()
    {
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(1714557600123LL, Qt::UTC);
        const double seconds = ReferenceDate::toSeconds(instant);
        // The count starts at 2001-01-01 UTC, which is 978307200 s after the Unix epoch:
        // 1714557600.123 - 978307200 = 736250400.123.
        QCOMPARE(seconds, 736250400.123);
        QCOMPARE(ReferenceDate::fromSeconds(seconds), instant);
        QCOMPARE(ReferenceDate::toSeconds(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
    }

    void isoParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fraction");
        QTest::addColumn<qint64>("expectedMs"); // -1: rejected
        const qint64 base = 1714557600000LL; // 2024-05-01T10:00:00Z
        // The enum travels through the table as an int and is cast back in isoParse().
        const int optional = int(IsoDate::Fraction::Optional);
        const int forbidden = int(IsoDate::Fraction::Forbidden);
        const int required = int(IsoDate::Fraction::Required);
        QTest::newRow("zulu") << "2024-05-01T10:00:00Z" << optional << base;
        QTest::newRow("millis") << "2024-05-01T10:00:00.123+00:00" << optional << base + 123;
        // The digits are a decimal fraction, not a count of milliseconds: .5 is 500 ms, not 5.
        QTest::newRow("one digit") << "2024-05-01T10:00:00.5Z" << optional << base + 500;
        // An offset is subtracted to reach UTC: 12:00 at +02:00 is 10:00, and in the next row
        // 07:30 at -02:30 is 10:00 as well.
        QTest::newRow("offset") << "2024-05-01T12:00:00+02:00" << optional << base;
        QTest::newRow("negative offset") << "2024-05-01T07:30:00-02:30" << optional << base;
        QTest::newRow("micro rejected") << "2024-05-01T10:00:00.123456Z" << optional << -1LL;
        QTest::newRow("no zone") << "2024-05-01T10:00:00" << optional << -1LL;
        QTest::newRow("space") << "2024-05-01 10:00:00Z" << optional << -1LL;
        QTest::newRow("date only") << "2024-05-01" << optional << -1LL;
        QTest::newRow("bad day") << "2024-02-30T10:00:00Z" << optional << -1LL;
        QTest::newRow("offset no colon") << "2024-05-01T10:00:00+0000" << optional << -1LL;
        QTest::newRow("trailing") << "2024-05-01T10:00:00Zx" << optional << -1LL;
        QTest::newRow("empty fraction") << "2024-05-01T10:00:00.Z" << optional << -1LL;
        QTest::newRow("forbidden") << "2024-05-01T10:00:00.1Z" << forbidden << -1LL;
        QTest::newRow("required") << "2024-05-01T10:00:00Z" << required << -1LL;
        QTest::newRow("required ok") << "2024-05-01T10:00:00.000Z" << required << base;
    }
    void isoParse()
    {
        QFETCH(QString, text);
        QFETCH(int, fraction);
        QFETCH(qint64, expectedMs);
        const auto parsed = IsoDate::parse(text, IsoDate::Fraction(fraction));
        // Any negative value stands for a refusal, so a row cannot expect an instant before 1970.
        if (expectedMs < 0) {
            QVERIFY(!parsed);
        } else {
            QVERIFY(parsed);
            QCOMPARE(parsed->toMSecsSinceEpoch(), expectedMs);
        }
    }

    void isoFormat()
    {
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(1714557600007LL, Qt::UTC);
        QCOMPARE(IsoDate::formatUtcMillis(instant), u"2024-05-01T10:00:00.007Z"_s);
        // 7200 s ahead, the same instant reads 12:00 on its own clock; the output has to return to
        // 10:00 and drop the 7 ms.
        QCOMPARE(IsoDate::formatUtc(instant.toOffsetFromUtc(7200)), u"2024-05-01T10:00:00Z"_s);
    }

    void graphemes()
    {
        // The flag is two code points in four UTF-16 units, and the accented letter is two units.
        // With "ab" that makes eight units but four graphemes, so cutting by QString index could
        // split a character.
        const QString flag = u"🇪🇸"_s;
        const QString accented = u"e\u0301"_s;
        QCOMPARE(Text::graphemeCount(flag + accented + u"ab"_s), 4);
        QCOMPARE(Text::leftGraphemes(flag + accented + u"ab"_s, 2), flag + accented);
        QCOMPARE(Text::leftGraphemes(u"ab"_s, 5), u"ab"_s);
        QCOMPARE(Text::leftGraphemes(u"ab"_s, 0), QString());
    }

    void trims()
    {
        // trimBlanks takes spaces and tabs only, so it halts at the newline on the left and at the
        // no-break space on the right; trimWhitespace goes through both.
        const QString text = u" \t\n x \u00a0\t "_s;
        QCOMPARE(Text::trimBlanks(text), u"\n x \u00a0"_s);
        QCOMPARE(Text::trimWhitespace(text), u"x"_s);
    }

    void spanishOrdering()
    {
        // Digits compare as numbers, so 1.9 precedes 1.10 and 2 precedes 10 whatever the case of
        // "área". Ñ is a letter of its own after N: were it a plain n, "Ñu" would come before
        // "Nube".
        QStringList names{u"Área 10"_s, u"área 2"_s, u"Zeta"_s, u"1.10"_s, u"1.9"_s, u"Ñu"_s, u"Nube"_s};
        std::sort(names.begin(), names.end(), Text::localizedStandardLess);
        QCOMPARE(names, (QStringList{u"1.9"_s, u"1.10"_s, u"área 2"_s, u"Área 10"_s, u"Nube"_s, u"Ñu"_s, u"Zeta"_s}));
    }

    void folding()
    {
        // Folding drops the tilde of ñ, unlike the ordering above, and leaves punctuation and
        // spaces in place.
        QCOMPARE(Text::fold(u"¿Qué es el Ñandú?"_s), u"¿que es el nandu?"_s);
        QVERIFY(Text::containsFolded(u"Café con leche"_s, u"CAFE"_s));
        QVERIFY(!Text::containsFolded(u"Café"_s, u"té"_s));
    }
};

TAVORN_TEST_MAIN(FormatsTest)
#include "tst_formats.moc"
