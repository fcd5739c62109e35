/*
 * Checks how typed values are taken out of JSON objects and how optional ones are put back.
 * Reading is strict: a value of the wrong type raises DecodeError instead of being converted, and
 * only a null or missing key counts as absent. Writing has two ways to express absence, leaving
 * the key out or storing null. The tests share nothing but the calls they make.
 */
#include "TavornTest.h"

#include "platform/Json.h"

#include <tuple>

using namespace Qt::StringLiterals;

using namespace tavorn;

class JsonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsPresentValues()
    {
        const QJsonObject o = Json::parseObject(R"({"s":"x","b":true,"n":7,"d":1.5,
            "id":"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21","ids":["0B7C2E9A-3F1D-4C55-9E2A-6D1F0A8B4C21"],"null":null})");
        QCOMPARE(Json::required<QString>(o, u"s"_s), u"x"_s);
        QCOMPARE(Json::required<bool>(o, u"b"_s), true);
        QCOMPARE(Json::required<int>(o, u"n"_s), 7);
        QCOMPARE(Json::required<double>(o, u"d"_s), 1.5);
        // The two texts differ in case, so equality shows that both are read into the same UUID,
        // alone and inside a list.
        QCOMPARE(Json::required<QUuid>(o, u"id"_s), Json::required<QList<QUuid>>(o, u"ids"_s).first());
        // A null and a missing key read the same, so a caller cannot tell them apart through
        // optional().
        QCOMPARE(Json::optional<QString>(o, u"null"_s), std::nullopt);
        QCOMPARE(Json::optional<QString>(o, u"missing"_s), std::nullopt);
        QCOMPARE(Json::valueOr<QList<QUuid>>(o, u"null"_s, {}), QList<QUuid>());
    }

    void rejects_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("type");
        QTest::newRow("missing required") << "missing"
                                          << "string";
        QTest::newRow("null required") << "null"
                                       << "string";
        QTest::newRow("number as text") << "n"
                                        << "string";
        QTest::newRow("text as number") << "s"
                                        << "int";
        // 1.5 is refused rather than cut to 1.
        QTest::newRow("fraction as int") << "d"
                                         << "int";
        QTest::newRow("bad uuid") << "s"
                                  << "uuid";
        // Optional forgives absence, not a wrong type: a number where text belongs still throws
        // instead of reading as empty.
        QTest::newRow("optional of wrong type") << "n"
                                                << "optional-string";
        // The first element is valid text and the second is a number; one bad element rejects the
        // whole list.
        QTest::newRow("list with a bad element") << "mixed"
                                                 << "list";
    }
    void rejects()
    {
        QFETCH(QString, key);
        QFETCH(QString, type);
        const QJsonObject o = Json::parseObject(R"({"s":"x","n":7,"d":1.5,"null":null,"mixed":["a",1]})");
        bool threw = false;
        try {
            // The type is a template argument and cannot come from the table, so a word in the row
            // picks the call. A word not listed here falls through to the list case.
            if (type == u"string")
                std::ignore = Json::required<QString>(o, key);
            else if (type == u"int")
                std::ignore = Json::required<int>(o, key);
            else if (type == u"uuid")
                std::ignore = Json::required<QUuid>(o, key);
            else if (type == u"optional-string")
                std::ignore = Json::optional<QString>(o, key);
            else
                std::ignore = Json::required<QList<QString>>(o, key);
        } catch (const Json::DecodeError &error) {
            threw = true;
            // The message has to name the key, or a failure in a large document could not be
            // traced to its field.
            QVERIFY(error.message().contains(key));
        }
        // Catches the call that returns normally, which would otherwise skip the handler and pass.
        QVERIFY(threw);
    }

    void malformedDocuments()
    {
        // The first document is cut short; the other two are valid JSON whose outermost value is
        // of the wrong kind.
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Json::parseObject("{"));
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Json::parseObject("[]"));
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Json::parseArray("{}"));
    }

    void writesOptionals()
    {
        QJsonObject o;
        Json::insertIfPresent(o, u"a"_s, std::optional<QString>());
        Json::insertIfPresent(o, u"b"_s, std::optional<QString>(u"x"_s));
        // The empty optional leaves no "a" at all, not even a null one, whereas orNull() below
        // writes the null.
        QCOMPARE(o, (QJsonObject{{u"b"_s, u"x"_s}}));
        QVERIFY(Json::orNull(std::optional<int>()).isNull());
        QCOMPARE(Json::orNull(std::optional<int>(3)).toInt(), 3);
    }
};

TAVORN_TEST_MAIN(JsonTest)
#include "tst_json.moc"
