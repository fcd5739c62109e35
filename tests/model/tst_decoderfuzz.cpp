// The fuzz harnesses of the decoders: whatever bytes a page file, a cached
// list or a backend answer holds, decoding either gives a record or throws
// the decoder's own error, never crashes or hangs, and what decodes writes
// back to JSON that decodes to the same record.
#include "Fuzz.h"
#include "TavornTest.h"

#include "model/LocalPage.h"
#include "model/PageLink.h"
#include "model/PageTemplate.h"
#include "model/PageVersion.h"
#include "model/Product.h"
#include "model/ServerDate.h"
#include "model/ServerPage.h"
#include "model/Workspace.h"
#include "platform/Appcast.h"
#include "platform/Dates.h"
#include "platform/Json.h"

#include <QFile>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Tokens handed to the JSON fuzzers beside their seeds. Several sit at the edge of a type: 1e400
// is beyond a double, 2147483648 is one more than a signed 32-bit int holds, and 9.2e15 lies above
// 2^53, where doubles no longer hold every whole number. Backslashes are doubled so that the JSON
// parser, not C++, reads the escapes, among them a lone surrogate.
const QList<QByteArray> jsonWords{"null",
                                  "true",
                                  "false",
                                  "0",
                                  "-0",
                                  "1e308",
                                  "1e400",
                                  "-1e400",
                                  "9.2e15",
                                  "2147483648",
                                  "[]",
                                  "{}",
                                  "\"\"",
                                  "\"x\"",
                                  ",",
                                  ":",
                                  "\"\\u0000\"",
                                  "\"\\ud800\"",
                                  "\"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE\"",
                                  "\"2024-05-01T10:00:00.123Z\"",
                                  "\"spec\"",
                                  "\"draft\""};

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Built through LocalPage itself, so the seed follows what toJson writes. The ids are random and
// differ from run to run; the time is fixed and has 123 milliseconds, which a decoder keeping
// whole seconds would lose.
QJsonObject pageFile()
{
    LocalPage page = LocalPage::newIn(QUuid::createUuid(), QUuid::createUuid(), PageKind::spec, 2.5, PageStatus::build,
                                      QUuid::createUuid(), QDateTime::fromMSecsSinceEpoch(1714557600123LL, Qt::UTC));
    page.title = u"Plan"_s;
    page.area = u"Área"_s;
    page.content = u"# Plan\n[enlace](tavorn://page/x)"_s;
    page.related = {QUuid::createUuid()};
    return page.toJson();
}

// Written out by hand, so a new field reaches the fuzzer's seed only when it is added here too.
// The row mixes null, text, bool, number and array values, and edited_at has six digits of
// fraction.
QJsonObject serverRow()
{
    return QJsonObject{{"id", "0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"},
                       {"product_id", "11111111-2222-4333-8444-555555555555"},
                       {"parent_id", QJsonValue::Null},
                       {"title", "Plan"},
                       {"slug", "plan"},
                       {"content", "texto"},
                       {"kind", "spec"},
                       {"status", "concept"},
                       {"is_public", false},
                       {"position", 1.5},
                       {"edited_at", "2026-03-01T09:30:05.250123+00:00"},
                       {"number", 3},
                       {"area", "Pagos"},
                       {"related", QJsonArray{"21111111-2222-4333-8444-555555555555"}},
                       {"written_by", QJsonValue::Null}};
}

// figma_files gives the fuzzer an object nested in an array, which the other backend rows do not
// have.
QJsonObject productRow()
{
    return QJsonObject{{"id", "0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"},
                       {"workspace_id", "11111111-2222-4333-8444-555555555555"},
                       {"name", "Alfa"},
                       {"slug", "alfa"},
                       {"icon", "🚀"},
                       {"github_repo", "a/b"},
                       {"figma_files", QJsonArray{QJsonObject{{"key", "k"}, {"name", "n"}}}}};
}

// Decoding `bytes` as T: a record, or the decoder's error.
template <typename T> std::optional<T> decoded(const QByteArray &bytes)
{
    // Only DecodeError counts as a refusal. Any other exception leaves this function and reaches
    // the test.
    try {
        return T::fromJson(Json::parseObject(bytes));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

// Bytes that do not decode pass without a check. Otherwise the two records are compared, not the
// texts, because key order and spacing may differ from the input. QFAIL returns from the function
// it stands in, so this one returns void, and a failure ends this call but not the fuzzer's loop.
template <typename T> void roundTrips(const QByteArray &bytes)
{
    if (const std::optional<T> record = decoded<T>(bytes)) {
        const std::optional<T> again = decoded<T>(json(record->toJson()));
        if (!again || !(*again == *record))
            QFAIL(qPrintable(u"no round trip for %1"_s.arg(QString::fromUtf8(bytes))));
    }
}

} // namespace

class DecoderFuzzTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageFiles()
    {
        test::Fuzzer({json(pageFile())}, jsonWords).run([](const QByteArray &bytes) { roundTrips<LocalPage>(bytes); });
    }

    void backendRows()
    {
        QJsonObject version{{"id", "0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"},
                            {"title", "t"},
                            {"content", "c"},
                            {"created_at", "2026-03-01T09:30:05.250123+00:00"}};
        QJsonObject layout{{"id", "0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"},
                           {"workspace_id", "11111111-2222-4333-8444-555555555555"},
                           {"name", "n"},
                           {"kind", "doc"},
                           {"idea", false},
                           {"content", "c"}};
        QJsonObject workspace{{"id", "0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"}, {"name", "n"}, {"plan", "free"}};
        // One fuzzer holds all five kinds of row and each input goes to all five decoders, so a
        // decoder also meets rows meant for the others. ServerPage and PageVersion are only
        // decoded; the other three are also written back and compared.
        test::Fuzzer({json(serverRow()), json(productRow()), json(version), json(layout), json(workspace)}, jsonWords)
            .run([](const QByteArray &bytes) {
                (void)decoded<ServerPage>(bytes);
                (void)decoded<PageVersion>(bytes);
                roundTrips<Product>(bytes);
                roundTrips<PageTemplate>(bytes);
                roundTrips<Workspace>(bytes);
            });
    }

    // Dates from the backend and the records: a parsed date formats back to
    // text that parses to the same instant; reference seconds out of range
    // are refused, not overflowed.
    void dates()
    {
        test::Fuzzer({"2024-05-01T10:00:00.123Z", "2024-05-01T10:00:00+02:00", "1969-12-31T23:59:59.999999+00:00",
                      "9999-12-31T23:59:59.999Z", "0001-01-01T00:00:00Z"},
                     {"Z", "+", "-", ":", ".", "T", "99", "00", "+14:00", "-12:59", "\xc2\xb9"})
            .run([](const QByteArray &bytes) {
                const QString text = QString::fromUtf8(bytes);
                for (const auto &parsed : {ServerDate::parse(text), IsoDate::parse(text)}) {
                    // The second result is compared while still an optional: an empty one is
                    // unequal to any instant, so formatted text that does not parse fails just as
                    // a shifted instant does.
                    if (parsed && IsoDate::parse(IsoDate::formatUtcMillis(*parsed)) != *parsed)
                        QFAIL(qPrintable(u"%1 does not read back"_s.arg(text)));
                }
                bool ok = false;
                // The seeds are dates, not numbers, so the conversion below is reached only by
                // changed text such as a lone 99.
                const double seconds = text.toDouble(&ok);
                if (ok) {
                    try {
                        (void)ReferenceDate::fromSeconds(seconds);
                    } catch (const Json::DecodeError &) { }
                }
            });
        // All of these must throw. 9.2e15 seconds are 9.2e18 milliseconds, which still fit a
        // qint64 (up to about 9.22e18), so a check for integer overflow alone would let them pass.
        // NaN makes every ordered comparison false, so a range check has to be written in a way
        // that refuses it.
        for (const double wild : {9.2e15, -9.2e15, 1e300, qInf(), qQNaN()})
            QVERIFY_THROWS_EXCEPTION(Json::DecodeError, ReferenceDate::fromSeconds(wild));
    }

    void pageLinks()
    {
        test::Fuzzer({"tavorn://page/0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21", "tavorn://page/",
                      "https://x.es/page/0B7C2E9A-3F1D-4C55-9E2A-6D1F0A8B4C21?a=b#c"},
                     {"/", "%", "%2F", "?", "#", "@", ":", "..", "{", "}"})
            .run([](const QByteArray &bytes) {
                const QString text = QString::fromUtf8(bytes);
                if (const std::optional<QUuid> id = PageLink::pageID(text)) {
                    // The ids are compared, not the links: a link with an id in capitals is read,
                    // but url writes it in lower case.
                    if (PageLink::pageID(PageLink::url(*id)) != id)
                        QFAIL(qPrintable(u"%1 does not read back"_s.arg(text)));
                }
            });
    }

    // The update feed is read from the network: any bytes give an item or
    // nothing.
    void updateFeeds()
    {
        QFile feed(QFINDTESTDATA("../platform/data/appcast.xml"));
        // QFINDTESTDATA gives an empty path when the file is missing; this check then ends the
        // test before an empty seed is used.
        QVERIFY(feed.open(QIODevice::ReadOnly));
        const QByteArray xml = feed.readAll().replace("%1", "0.2.0");
        // The words include a DOCTYPE that defines an entity and, separately, a reference to it,
        // beside halves of tags and CDATA marks. Nothing is caught here, unlike in the JSON tests,
        // so newest must answer bad XML with its result and not with an exception.
        test::Fuzzer({xml},
                     {"<item>", "</item>", "<enclosure ", "sparkle:version=\"", "\"/>", "&amp;", "<![CDATA[", "]]>",
                      "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>", "&a;"})
            .run([](const QByteArray &bytes) { (void)Appcast::newest(bytes); });
    }

    void jsonReaders()
    {
        test::Fuzzer({"[1, 2.5, \"a\", true, null, [], {}]", "{\"a\": [\"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE\"]}"},
                     jsonWords)
            .run([](const QByteArray &bytes) {
                try {
                    const QJsonArray array = Json::parseArray(bytes);
                    for (const QJsonValue &value : array) {
                        // Each read has its own try, so a refusal by one type does not keep the
                        // others from running: the seven values of the first seed, unchanged, give
                        // 35 reads. The lambdas hold value by reference, which is enough because
                        // they run within the same turn of the loop.
                        for (const auto &read : std::initializer_list<std::function<void()>>{
                                 [&] { (void)Json::decodeValue<int>(value, u"v"_s); },
                                 [&] { (void)Json::decodeValue<double>(value, u"v"_s); },
                                 [&] { (void)Json::decodeValue<QString>(value, u"v"_s); },
                                 [&] { (void)Json::decodeValue<QUuid>(value, u"v"_s); },
                                 [&] { (void)Json::decodeValue<QList<QUuid>>(value, u"v"_s); }}) {
                            try {
                                read();
                            } catch (const Json::DecodeError &) { }
                        }
                    }
                } catch (const Json::DecodeError &) { }
                // Stands apart from the block above so that it runs even when parseArray has
                // thrown.
                try {
                    (void)Json::parseObject(bytes);
                } catch (const Json::DecodeError &) { }
            });
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::DecoderFuzzTest)
#include "tst_decoderfuzz.moc"
