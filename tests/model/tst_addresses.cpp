/*
 * Checks the text forms of addresses and instants: titles become slugs, page links become ids and
 * back, and backend timestamps become UTC instants. Qt Test calls each _data function first and
 * then runs the function of the same name once per row, so a row supplies only the input and the
 * expected result. The round trip of links has no rows and takes a fresh random id. No state
 * passes between the tests, so their order does not matter.
 */
#include "model/PageLink.h"
#include "model/ServerDate.h"
#include "model/Slug.h"

#include "TavornTest.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

using namespace tavorn;

class TestAddresses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slugs_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("slug");
        QTest::newRow("Spanish letters fold") << "¿Qué es el Ñandú? Parte 2"
                                              << "que-es-el-nandu-parte-2";
        QTest::newRow("ü and ç") << "Pingüino del Çatalà"
                                 << "pinguino-del-catala";
        QTest::newRow("only punctuation") << "---"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
        // The comma with its three blanks gives one hyphen, and blanks at either end give none.
        QTest::newRow("runs become one hyphen") << "  Hola,   mundo!! 🚀🚀 ya "
                                                << "hola-mundo-ya";
        QTest::newRow("capitals") << "ÁREA DE CLIENTES"
                                  << "area-de-clientes";
        // Greek and Cyrillic letters are dropped, not transliterated, and leave no hyphen in front
        // of ok.
        QTest::newRow("letters outside a-z") << "Ελληνικά и кириллица ok"
                                             << "ok";
        QTest::newRow("60 letters cut to 40") << QString(60, u'a') << QString(40, u'a');
        // The 40th character is a hyphen: the cut leaves 39.
        QTest::newRow("cut on a hyphen") << QString(39, u'b') + " resto" << QString(39, u'b');
        // The hyphen would be character 41, so all 40 letters stay and nothing needs trimming.
        QTest::newRow("cut right after a word") << QString(40, u'c') + " resto" << QString(40, u'c');
    }
    void slugs()
    {
        QFETCH(QString, title);
        QFETCH(QString, slug);
        const QString made = Slug::make(title);
        QCOMPARE(made, slug);
        // Checks the form apart from the exact value: no hyphen at either end and no two in a row.
        // The outer question mark lets the empty slug through, which two rows expect.
        static const QRegularExpression shape(u"^([a-z0-9]+(-[a-z0-9]+)*)?$"_s);
        QVERIFY(shape.match(made).hasMatch());
        QVERIFY(made.size() <= 40);
    }

    void pageLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("points");
        QTest::newRow("lower case id") << "tavorn://page/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21" << true;
        // Case does not matter in the id, though it does in the scheme and host below.
        QTest::newRow("upper case id") << "tavorn://page/0B7C2E9A-3F1D-4C55-9E2A-6D1F0A8B4C21" << true;
        QTest::newRow("host pages") << "tavorn://pages/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21" << false;
        QTest::newRow("host in capitals") << "tavorn://Page/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21" << false;
        QTest::newRow("scheme in capitals") << "Tavorn://page/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21" << false;
        QTest::newRow("all in capitals") << "TAVORN://PAGE/0B7C2E9A-3F1D-4C55-9E2A-6D1F0A8B4C21" << false;
        QTest::newRow("other scheme") << "https://page/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21" << false;
        QTest::newRow("no host") << "tavorn:/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21" << false;
        QTest::newRow("component after the id") << "tavorn://page/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21/x" << false;
        QTest::newRow("braced id") << "tavorn://page/{0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21}" << false;
        QTest::newRow("short id") << "tavorn://page/0b7c2e9a-3f1d-4c55-9e2a" << false;
        QTest::newRow("no id") << "tavorn://page/" << false;
        // The scheme ends at the first colon, so the //page/ after x is not a host.
        QTest::newRow("host only further on") << "tavorn:x://page/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21" << false;
    }
    void pageLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, points);
        const QUuid id = QUuid::fromString(u"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s);
        const auto expected = points ? std::optional<QUuid>(id) : std::nullopt;
        QCOMPARE(PageLink::pageID(link), expected);
    }

    void pageLinkRoundTrips()
    {
        const QUuid id = QUuid::createUuid();
        const QString link = PageLink::url(id);
        // toString adds braces by default, and pageID refuses a braced id, so the link must be
        // written without them.
        QCOMPARE(link, u"tavorn://page/"_s + id.toString(QUuid::WithoutBraces).toLower());
        QCOMPARE(PageLink::pageID(QStringView(link)), id);
    }

    void backendTimestamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("msecs"); // -1: does not parse
        const qint64 tenOClock = 1714557600000LL; // 2024-05-01T10:00:00Z
        QTest::newRow("microseconds cut") << "2024-05-01T10:00:00.123456+00:00" << tenOClock + 123;
        QTest::newRow("milliseconds") << "2024-05-01T10:00:00.123+00:00" << tenOClock + 123;
        // Cut, not rounded: rounding would carry into 10:00:01.
        QTest::newRow("nine digits") << "2024-05-01T10:00:00.999999999Z" << tenOClock + 999;
        QTest::newRow("one digit") << "2024-05-01T10:00:00.5Z" << tenOClock + 500;
        QTest::newRow("no fraction") << "2024-05-01T10:00:00Z" << tenOClock;
        QTest::newRow("offset decides") << "2024-05-01T12:00:00+02:00" << tenOClock;
        // 07:30 at two and a half hours behind UTC is 10:00, and the one microsecond is cut to
        // zero milliseconds.
        QTest::newRow("negative offset, fraction") << "2024-05-01T07:30:00.000001-02:30" << tenOClock;
        // Without a zone the text names no single instant, so it is refused and not read as local
        // time or UTC. The cast gives the value the column's type, which Qt Test checks.
        QTest::newRow("no zone") << "2024-05-01T10:00:00" << qint64(-1);
        QTest::newRow("microseconds, no zone") << "2024-05-01T10:00:00.123456" << qint64(-1);
        QTest::newRow("blank for T") << "2024-05-01 10:00:00" << qint64(-1);
        QTest::newRow("date only") << "2024-05-01" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void backendTimestamps()
    {
        QFETCH(QString, text);
        QFETCH(qint64, msecs);
        const auto instant = ServerDate::parse(text);
        if (msecs < 0) {
            QCOMPARE(instant, std::nullopt);
        } else {
            // QVERIFY leaves the function when parsing failed, so the dereferences below have a
            // value.
            QVERIFY(instant);
            QCOMPARE(instant->toMSecsSinceEpoch(), msecs);
            QCOMPARE(instant->timeSpec(), Qt::UTC);
        }
    }
};

TAVORN_TEST_MAIN(TestAddresses)
#include "tst_addresses.moc"
