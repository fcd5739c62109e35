// The Figma client against the Figma stand-in of tavorn-services, and the
// reading of Figma's answers and links.
#include "BlockingWait.h"
#include "FigmaServices.h"
#include "TavornTest.h"

#include "design/FigmaAnswers.h"
#include "design/FigmaClient.h"
#include "platform/Json.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::blockingWait;
using test::FigmaServices;

namespace {

// Ten letters and digits, the shortest bare key that the link tests accept; nine are refused.
const QString key = u"AbC123defG"_s;

// Turns a JSON object into the raw bytes that the FigmaAnswers readers take, so they can be tested
// without a request.
QByteArray bytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The ids in the order frames() gives them, which lets a test check selection and order in one
// comparison.
QStringList frameIDs(const FigmaFile &file)
{
    QStringList ids;
    for (const FigmaFrame &frame : file.frames())
        ids.append(frame.id);
    return ids;
}

// Runs a call that is expected to fail and turns the outcome into one string. The prefix keeps
// apart errors that may share a sentence: "[unauthorized]" for a refused token, "[other]" for an
// Error that is not a FigmaError. A call that succeeds gives "no error", so a comparison fails
// with readable text. Exceptions of other types pass through.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        blockingWait(std::move(task));
    } catch (const FigmaError &error) {
        return (error.isUnauthorized() ? u"[unauthorized] "_s : QString()) + error.message();
    } catch (const Error &error) {
        return u"[other] "_s + error.message();
    }
    return u"no error"_s;
}

} // namespace

// Two kinds of test share this class. Some hand JSON straight to FigmaAnswers or call static
// functions of FigmaClient; the others send real requests to the stub and read its log. The stub
// lives as long as the class, and init() puts it back to the same content before every test
// function and data row.
class FigmaClientTest : public QObject
{
    Q_OBJECT

    FigmaServices m_figma;

    // Each call makes a new client, so nothing carries over from one request to the next except
    // what the stub itself remembers.
    FigmaClient client(const QString &token = FigmaServices::token) const
    {
        return FigmaClient(token, m_figma.endpoints());
    }

private Q_SLOTS:
    // The order matters. The empty fixture comes first, because the token and the file are added
    // on top of it, and the log is cleared last, so that tests can compare exact request counts.
    void init()
    {
        m_figma.figma().setFixture({});
        m_figma.figma().addToken(FigmaServices::token, u"ana"_s);
        m_figma.figma().setFile(key, FigmaServices::file(3));
        m_figma.stubs.clearRequestLog();
    }

    void framesAreCollectedFromPagesAndSections_data()
    {
        using F = FigmaServices;
        QTest::addColumn<QJsonArray>("pages");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("pageNames");
        // A group is not entered, so frame 2:2 is not found. That leaves the page "Notas" without
        // frames, and it is dropped with its name.
        QTest::newRow("a page of groups and text is left out")
            << QJsonArray{F::node(u"0:1"_s, u"CANVAS"_s,
                                  {F::node(u"2:1"_s, u"GROUP"_s, {F::frame(u"2:2"_s)}), F::node(u"2:3"_s, u"TEXT"_s)},
                                  u"Notas"_s),
                          F::node(u"0:2"_s, u"CANVAS"_s, {F::frame(u"3:1"_s)}, u"App"_s)}
            << QStringList{u"3:1"_s} << QStringList{u"App"_s};
        // The set 4:1 stands for its variants 4:2 and 4:3, which are not listed. Component 4:4
        // lies directly on the page and counts by itself.
        QTest::newRow("a component set is one frame")
            << QJsonArray{F::node(u"0:1"_s, u"CANVAS"_s,
                                  {F::node(u"4:1"_s, u"COMPONENT_SET"_s,
                                           {F::node(u"4:2"_s, u"COMPONENT"_s), F::node(u"4:3"_s, u"COMPONENT"_s)}),
                                   F::node(u"4:4"_s, u"COMPONENT"_s)},
                                  u"Componentes"_s)}
            << QStringList{u"4:1"_s, u"4:4"_s} << QStringList{u"Componentes"_s};
        // Frame 5:3 is reached through two nested sections. Frame 5:4 is taken as a whole, so 5:5
        // inside it is not listed, and the empty section 5:6 adds nothing.
        QTest::newRow("sections are entered, frames inside frames are not") << QJsonArray{
            F::node(u"0:1"_s, u"CANVAS"_s,
                    {F::node(u"5:1"_s, u"SECTION"_s, {F::node(u"5:2"_s, u"SECTION"_s, {F::frame(u"5:3"_s)})}),
                     F::node(u"5:4"_s, u"FRAME"_s, {F::frame(u"5:5"_s)}), F::node(u"5:6"_s, u"SECTION"_s)},
                    u"P"_s)} << QStringList{u"5:3"_s, u"5:4"_s} << QStringList{u"P"_s};
        // A top-level node of another type is skipped together with its contents, so 6:1 is not
        // found although it is a frame.
        QTest::newRow("only canvases are pages")
            << QJsonArray{F::node(u"0:1"_s, u"FRAME"_s, {F::frame(u"6:1"_s)}),
                          F::node(u"0:2"_s, u"CANVAS"_s, {F::frame(u"6:2"_s)}, u"B"_s)}
            << QStringList{u"6:2"_s} << QStringList{u"B"_s};
    }
    void framesAreCollectedFromPagesAndSections()
    {
        QFETCH(QJsonArray, pages);
        QFETCH(QStringList, frames);
        QFETCH(QStringList, pageNames);
        const FigmaFile file = FigmaAnswers::file(key, bytes(FigmaServices::fileWith(pages)));
        // Both lists are compared in order, so a change in the walk through the tree shows up even
        // when the same frames are found.
        QCOMPARE(frameIDs(file), frames);
        QStringList names;
        for (const FigmaPage &page : file.pages)
            names.append(page.name);
        QCOMPARE(names, pageNames);
    }

    void aFrameKeepsItsBoxOrIsZeroWithoutOne()
    {
        // This node gets no bounding box. It is still listed as a frame, with width and height 0.
        QJsonObject bare = FigmaServices::node(u"1:2"_s, u"FRAME"_s);
        const QJsonArray pages{FigmaServices::node(u"0:1"_s, u"CANVAS"_s,
                                                   {FigmaServices::frame(u"1:1"_s, u"S-7 · Pago"_s, 375, 812), bare})};
        const FigmaFile file = FigmaAnswers::file(key, bytes(FigmaServices::fileWith(pages)));
        QCOMPARE(file.key, key);
        QCOMPARE(file.version, u"987"_s);
        QCOMPARE(file.lastModified, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(file.frames().value(0), (FigmaFrame{u"1:1"_s, u"S-7 · Pago"_s, 375, 812}));
        QCOMPARE(file.frames().value(1), (FigmaFrame{u"1:2"_s, u"Nodo 1:2"_s, 0, 0}));

        // A box without its height fails the whole answer.
        bare.insert(u"absoluteBoundingBox"_s, QJsonObject{{u"width"_s, 10}});
        // A missing box is allowed but half a box is not: with a width and no height the reader
        // throws, and no frame of the answer is returned.
        const QJsonArray broken{FigmaServices::node(u"0:1"_s, u"CANVAS"_s, {bare})};
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, FigmaAnswers::file(key, bytes(FigmaServices::fileWith(broken))));
    }

    // Each row holds just the fields that differ from an ordinary comment. Optional parts that are
    // absent or incomplete are read as missing, while a bad date or a user without a handle makes
    // reading fail.
    void commentsReadTheirParentMetaAndDates_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("hasMeta");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("hasOffset");
        const QJsonObject pinned{{u"node_id"_s, u"1:2"_s}, {u"node_offset"_s, QJsonObject{{u"x"_s, 1}, {u"y"_s, 2}}}};
        QTest::newRow("pinned, with milliseconds")
            << QJsonObject{{u"client_meta"_s, pinned}, {u"created_at"_s, u"2024-05-01T10:20:30.123Z"_s}} << true
            << QString() << true << u"1:2"_s << true;
        // An empty parent_id must read as no parent, or a top-level comment would pass for a
        // reply.
        QTest::newRow("an empty parent is none")
            << QJsonObject{{u"parent_id"_s, u""_s}, {u"created_at"_s, u"2024-05-01T10:20:30Z"_s}} << true << QString()
            << false << QString() << false;
        QTest::newRow("a reply") << QJsonObject{{u"parent_id"_s, u"9"_s}} << true << u"9"_s << false << QString()
                                 << false;
        // Coordinates on the canvas name no node, so there is a meta but neither a frame nor an
        // offset.
        QTest::newRow("canvas coordinates: a meta without frame")
            << QJsonObject{{u"client_meta"_s, QJsonObject{{u"x"_s, 3}, {u"y"_s, 4}}}} << true << QString() << true
            << QString() << false;
        // The whole meta goes, node_id included, and the comment itself is still read.
        QTest::newRow("an offset without y drops the meta")
            << QJsonObject{{u"client_meta"_s,
                            QJsonObject{{u"node_id"_s, u"1:2"_s}, {u"node_offset"_s, QJsonObject{{u"x"_s, 1}}}}}}
            << true << QString() << false << QString() << false;
        QTest::newRow("a date without time fails")
            << QJsonObject{{u"created_at"_s, u"2024-05-01"_s}} << false << QString() << false << QString() << false;
        QTest::newRow("a missing handle fails")
            << QJsonObject{{u"user"_s, QJsonObject()}} << false << QString() << false << QString() << false;
    }
    void commentsReadTheirParentMetaAndDates()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(bool, reads);
        QFETCH(QString, parent);
        QFETCH(bool, hasMeta);
        QFETCH(QString, frame);
        QFETCH(bool, hasOffset);
        QJsonObject comment = FigmaServices::comment(u"c1"_s, u"2024-05-01T10:00:00Z"_s);
        // Inserting under an existing name replaces the whole value, so an empty "user" object
        // removes the handle as well.
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            comment.insert(it.key(), it.value());
        // One bad comment fails the whole list.
        const QJsonObject answer{
            {u"comments"_s, QJsonArray{FigmaServices::comment(u"c0"_s, u"2024-05-01T09:00:00Z"_s), comment}}};
        // The failing rows end here; their remaining columns are fillers with no meaning.
        if (!reads) {
            QVERIFY_THROWS_EXCEPTION(Json::DecodeError, FigmaAnswers::comments(bytes(answer)));
            return;
        }
        // Index 1 is the comment changed by the row; index 0 is the ordinary one before it.
        const FigmaComment read = FigmaAnswers::comments(bytes(answer)).value(1);
        QCOMPARE(read.id, u"c1"_s);
        QCOMPARE(read.parentID.value_or(QString()), parent);
        QCOMPARE(read.clientMeta.has_value(), hasMeta);
        QCOMPARE(read.frameID().value_or(QString()), frame);
        QCOMPARE(read.offset().has_value(), hasOffset);
    }

    // Two forms are accepted, and their rules differ. In an address the key is taken from the
    // path, after a known kind of page on Figma's own host. A bare key must have 10 to 64 letters
    // or digits. Surrounding white space is ignored in both.
    void linksGiveTheirFileKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("design") << u"https://www.figma.com/design/AbC123defG/Mi-app?node-id=1-2"_s << key;
        QTest::newRow("file") << u"https://www.figma.com/file/AbC123defG/Mi-app"_s << key;
        QTest::newRow("proto") << u"https://figma.com/proto/AbC123defG"_s << key;
        // Taken from an address, a key may be short and contain "-" or "_". As a bare text the
        // same key would be refused.
        QTest::newRow("board, any form") << u"https://www.figma.com/board/x_y-z/T"_s << u"x_y-z"_s;
        QTest::newRow("spaces and line breaks") << u"  https://www.figma.com/design/AbC123defG/x\n"_s << key;
        // "files" is not "file": the kind of page has to match as a whole word, or "recent" would
        // be read as a key.
        QTest::newRow("recent files") << u"https://www.figma.com/files/recent"_s << QString();
        QTest::newRow("ends at design") << u"https://www.figma.com/design/"_s << QString();
        QTest::newRow("another site") << u"https://example.com/file/AbC123defG"_s << QString();
        // The host is compared as a whole; looking at its ending alone would let this one through.
        QTest::newRow("a site ending in the name") << u"https://notfigma.com/file/AbC123defG"_s << QString();
        QTest::newRow("without scheme") << u"www.figma.com/design/AbC123defG/x"_s << QString();
        QTest::newRow("bare key") << u"\tAbC123defG "_s << key;
        QTest::newRow("bare key of 9") << u"AbC123def"_s << QString();
        // Together with the next row and the row of 9 this fixes both limits: 64 characters pass,
        // and 65 do not.
        QTest::newRow("bare key of 65") << QString(65, u'a') << QString();
        QTest::newRow("bare key of 64") << QString(64, u'a') << QString(64, u'a');
        QTest::newRow("bare key with - or _") << u"AbC123-def_G"_s << QString();
    }
    void linksGiveTheirFileKey()
    {
        QFETCH(QString, text);
        // This column hides the file-wide key inside the function, so each row is compared with
        // its own expectation.
        QFETCH(QString, key);
        QCOMPARE(FigmaClient::fileKey(text).value_or(QString()), key);
    }

    void fileAddressesOpenAtTheFrame()
    {
        QCOMPARE(FigmaClient::fileURL(key).toString(), u"https://www.figma.com/design/AbC123defG"_s);
        // Figma's addresses write a node id with a dash, so frame 1:2 appears as node-id=1-2.
        QCOMPARE(FigmaClient::fileURL(key, u"1:2"_s).toString(),
                 u"https://www.figma.com/design/AbC123defG?node-id=1-2"_s);
        // The slash is escaped as %2F, which keeps the key a single part of the path instead of
        // splitting it in two.
        QCOMPARE(FigmaClient::fileURL(u"a b/c"_s).toString(QUrl::FullyEncoded),
                 u"https://www.figma.com/design/a%20b%2Fc"_s);
    }

    // Calls each reading method once and then checks the log as a whole, so both the exact address
    // and the order of the five requests count.
    void readsSendTheTokenAloneAndSortedQueries()
    {
        QCOMPARE(blockingWait(client().me()), u"ana"_s);
        const FigmaFile file = blockingWait(client().file(key));
        QCOMPARE(file.frames().size(), 3);
        // Neither 3:4 nor the images are set up by this test; the stub gives an address for both
        // ids asked for.
        const QHash<QString, QUrl> images = blockingWait(client().images(key, {u"1:2"_s, u"3:4"_s}));
        QCOMPARE(images.size(), 2);
        QCOMPARE(blockingWait(client().comments(key)).size(), 0);
        QCOMPARE(blockingWait(client().lastVersion(key)), std::nullopt);

        const auto sent = m_figma.stubs.requestLog().entries();
        QCOMPARE(sent.size(), 5);
        QStringList addresses;
        for (const servicestubs::StubRequest &request : sent) {
            // The question mark is added only for requests that have a query, so that a path
            // without one is compared as it is.
            addresses.append(request.method + u' ' + request.path + (request.query.isEmpty() ? u""_s : u"?"_s)
                             + request.query);
            // The log shows the token as "***", so this proves that the header was sent, not what
            // it contained. The two checks after it make sure that a read carries neither a
            // content type nor a second form of login.
            QCOMPARE(request.header("x-figma-token"), "***");
            QCOMPARE(request.header("content-type"), QByteArray());
            QCOMPARE(request.header("authorization"), QByteArray());
        }
        // Parameters are in alphabetical order: format, ids, scale. The colons and commas of the
        // ids stay unescaped, and the scale is written with a decimal even when it is whole, so 1
        // becomes 1.0.
        QCOMPARE(
            addresses,
            (QStringList{u"GET /v1/me"_s, u"GET /v1/files/AbC123defG?depth=3"_s,
                         u"GET /v1/images/AbC123defG?format=png&ids=1:2,3:4&scale=1.0"_s,
                         u"GET /v1/files/AbC123defG/comments"_s, u"GET /v1/files/AbC123defG/versions?page_size=1"_s}));
    }

    void imagesKeepOnlyAddresses()
    {
        // With no ids there is nothing to ask, so the call answers with an empty result and leaves
        // the log empty.
        QCOMPARE(blockingWait(client().images(key, {})).size(), 0);
        QCOMPARE(m_figma.stubs.requestLog().entries().size(), 0);

        QJsonObject file = FigmaServices::file(3);
        // Null is how an answer reports a frame that could not be drawn. The entry for 1:1 is
        // dropped, and 1:2 still gets its normal address.
        file.insert(u"images"_s, QJsonObject{{u"1:1"_s, QJsonValue::Null}});
        m_figma.figma().setFile(key, file);
        const QHash<QString, QUrl> images = blockingWait(client().images(key, {u"1:1"_s, u"1:2"_s}, 2));
        QCOMPARE(images.keys(), QList<QString>{u"1:2"_s});
        QVERIFY(images.value(u"1:2"_s).path().endsWith(u"/987/1:2.png"_s));
        QVERIFY(m_figma.stubs.requestLog().entries().last().query.endsWith(u"scale=2.0"_s));

        // The same rule read directly from an answer: text that is no address is left out just
        // like null, and neither makes the call fail.
        const QByteArray answer = bytes(QJsonObject{{u"images"_s,
                                                     QJsonObject{{u"a"_s, u"https://x.example/a.png"_s},
                                                                 {u"b"_s, u"not an address"_s},
                                                                 {u"c"_s, QJsonValue::Null}}}});
        QCOMPARE(FigmaAnswers::images(answer).keys(), QList<QString>{u"a"_s});
    }

    // The kinds exclude each other. A reply beats a frame and a point, so it sends only comment_id
    // and the message; a frame without a reply makes a pin; with neither, the comment belongs to
    // the file and a given point is ignored.
    void commentsPostOnlyWhatTheirKindNeeds_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("withPoint");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a reply with a frame and a point")
            << u"1:2"_s << true << u"c9"_s << QByteArray(R"({"comment_id":"c9","message":"Hola"})");
        // Without a point the pin goes to the default offset of 16 by 16 in the frame.
        QTest::newRow("a pin without a point")
            << u"1:2"_s << false << QString()
            << QByteArray(R"({"client_meta":{"node_id":"1:2","node_offset":{"x":16,"y":16}},"message":"Hola"})");
        QTest::newRow("a pin at a point")
            << u"1:2"_s << true << QString()
            << QByteArray(R"({"client_meta":{"node_id":"1:2","node_offset":{"x":40.5,"y":8}},"message":"Hola"})");
        QTest::newRow("on the file") << QString() << true << QString() << QByteArray(R"({"message":"Hola"})");
    }
    void commentsPostOnlyWhatTheirKindNeeds()
    {
        QFETCH(QString, frame);
        QFETCH(bool, withPoint);
        QFETCH(QString, replyTo);
        QFETCH(QByteArray, body);
        // The rows write a missing value as an empty string, and this turns it into the no-value
        // that the client expects.
        const auto optional = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
        const FigmaComment posted = blockingWait(
            client().comment(key, u"Hola"_s, optional(frame),
                             withPoint ? std::optional(QPointF(40.5, 8)) : std::nullopt, optional(replyTo)));
        // The stub's answer is read back as a comment, so its author is the owner of the token and
        // its parent is the comment replied to.
        QCOMPARE(posted.message, u"Hola"_s);
        QCOMPARE(posted.user.handle, u"ana"_s);
        QCOMPARE(posted.parentID.value_or(QString()), replyTo);
        const auto sent = m_figma.requests(u"POST"_s, u"/v1/files/AbC123defG/comments"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("content-type"), "application/json");
        // Both bodies are compared as parsed JSON, so neither the order of the names nor spacing
        // can fail the test.
        QCOMPARE(QJsonDocument::fromJson(sent.first().body), QJsonDocument::fromJson(body));
    }

    void theNewestVersionIsTheFirst()
    {
        // Two versions, newest first. The client must give "eva" from the first and not the empty
        // user of the older one.
        QJsonObject file = FigmaServices::file(1);
        file.insert(u"versions"_s,
                    QJsonArray{QJsonObject{{u"created_at"_s, u"2024-05-02T08:00:00Z"_s},
                                           {u"user"_s, QJsonObject{{u"handle"_s, u"eva"_s}}}},
                               QJsonObject{{u"created_at"_s, u"2024-05-01T08:00:00Z"_s}, {u"user"_s, QJsonValue()}}});
        m_figma.figma().setFile(key, file);
        const std::optional<FigmaVersion> version = blockingWait(client().lastVersion(key));
        QVERIFY(version);
        QCOMPARE(version->user, u"eva"_s);
    }

    // A 403 has two meanings. On the request for the account itself it says that the token is
    // refused, like a 401 anywhere; on a file it says that the account lacks access or the token a
    // scope, and the user is not told to connect again. The other statuses read the same wherever
    // they occur.
    void statusesBecomeSentences_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("whoAmI");
        QTest::addColumn<QString>("text");
        const QString refused
            = u"[unauthorized] Figma ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s;
        QTest::newRow("401") << 401 << false << refused;
        QTest::newRow("403 on me") << 403 << true << refused;
        QTest::newRow("403 elsewhere") << 403 << false
                                       << u"Tu cuenta de Figma no tiene acceso a este archivo, o al permiso le falta "
                                          "leer archivos o escribir comentarios."_s;
        QTest::newRow("404") << 404 << false << u"Figma no encuentra ese archivo. Comprueba el enlace."_s;
        QTest::newRow("429") << 429 << false << u"Figma ha pedido esperar un poco. Tavorn volverá a mirar más tarde."_s;
        QTest::newRow("500") << 500 << false << u"Figma ha respondido con un error (500)."_s;
        // Zero has no sentence of its own and falls into the general one, with the number in
        // brackets.
        QTest::newRow("no HTTP status") << 0 << false << u"Figma ha respondido con un error (0)."_s;
    }
    void statusesBecomeSentences()
    {
        QFETCH(int, status);
        QFETCH(bool, whoAmI);
        QFETCH(QString, text);
        const FigmaError error = FigmaError::ofStatus(status, whoAmI);
        // The kind of the error is checked along with its text, because callers can tell a refused
        // token by isUnauthorized().
        QCOMPARE((error.isUnauthorized() ? u"[unauthorized] "_s : QString()) + error.message(), text);
        // For the stub a status of 0 means a normal answer, so this row cannot be repeated as a
        // request.
        if (status == 0)
            return;
        // The same through the stand-in, on the path the row names.
        const QString path = whoAmI ? u"/v1/me"_s : u"/v1/files/AbC123defG/comments"_s;
        // One status for the one request that follows. init() resets the stub before the next row.
        m_figma.figma().setStatuses(path, {status});
        QCOMPARE(whoAmI ? failureOf(client().me()) : failureOf(client().comments(key)), text);
    }

    // Checks that the stub's own refusals, with no status set by the test, lead to the same
    // sentences as the forced ones above.
    void theStandInRefusesUnknownTokensAndMissingScopes()
    {
        QCOMPARE(failureOf(client(u"figd_other"_s).me()),
                 u"[unauthorized] Figma ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s);
        const auto refused = m_figma.stubs.requestLog().entries().last();
        // The stub refuses an unknown token with 403, not 401. The error still counts as
        // unauthorized because the request was the one for the account.
        QCOMPARE(refused.status, 403);
        // This token may read files but not write comments, so posting gives the 403 about access,
        // without the "[unauthorized]" prefix. Comparing from the start of the text would reveal
        // that prefix.
        m_figma.figma().addToken(u"figd_reader"_s, u"eva"_s, {u"files:read"_s});
        QVERIFY(failureOf(client(u"figd_reader"_s).comment(key, u"x"_s, std::nullopt, std::nullopt, std::nullopt))
                    .startsWith(u"Tu cuenta de Figma no tiene acceso"_s));
        // The token is good here and only the key is unknown, so the answer is the 404 sentence.
        QCOMPARE(failureOf(client().file(u"ZZZ999zzzz"_s)), u"Figma no encuentra ese archivo. Comprueba el enlace."_s);
    }
};

TAVORN_TEST_MAIN(FigmaClientTest)
#include "tst_figmaclient.moc"
