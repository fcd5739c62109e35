// The Figma account of this machine and the files linked to a product:
// connecting against the stand-in, reading it back from the keychain, and
// adding and removing files through the local backend.
#include "BlockingWait.h"
#include "FigmaFixture.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "design/DesignState.h"
#include "platform/SharedTask.h"
#include "services/connections/ConnectionsState.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::blockingWait;
using test::failureOf;
using test::FigmaServices;

namespace {

const QString key = test::FigmaFixture::fileKey;
const QString pastedLink = test::FigmaFixture::pastedLink;

// Keychain items are compared byte for byte, so the compact form matters. QJsonObject keeps its
// keys sorted, so the order they are listed in does not: token "t" and login "ana" give
// {"login":"ana","token":"t"}.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

struct Fixture : test::FigmaFixture
{
    ConnectionsState &connections() { return f.state->connections(); }
    // Reads the store again on each call, so a test sees the list as it is now and not a copy
    // taken at the start. An empty result means either no files or no such product.
    QList<FigmaFileRef> files() const
    {
        for (const Product &product : f.state->store()->products()) {
            if (product.id == productID)
                return product.figmaFiles;
        }
        return {};
    }
    // What the local backend holds for the product, to compare with files(). Row ids are matched
    // in QUuid's lowercase form without braces. A product with no row gives a null value, which
    // differs from an empty array, so a test can tell "no files" from "no row".
    QJsonValue backendFiles() const
    {
        for (const QJsonValue &row : f.backend.allRows(u"products"_s)) {
            if (row[u"id"_s].toString() == productID.toString(QUuid::WithoutBraces))
                return row[u"figma_files"_s];
        }
        return {};
    }
};

} // namespace

class FigmaAccountTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTokenIsTestedTrimmedAndStored()
    {
        Fixture x;
        // Blank once trimmed, so the call finishes without a single request to Figma.
        blockingWait(x.connections().connectFigma(u" \n\t"_s));
        QCOMPARE(x.figma.stubs.requestLog().entries().size(), 0);

        // An entry is planted so that the isEmpty() check below proves something: connecting an
        // account drops the design state held before it.
        x.f.state->design().setDesign({{key, DesignFileState()}});
        // The trailing newline, as a paste may bring, must be gone from the token in memory and
        // from the one in the keychain.
        blockingWait(x.connections().connectFigma(FigmaServices::token + u"\n"_s));
        QCOMPARE(x.connections().figmaToken(), FigmaServices::token);
        QCOMPARE(x.connections().figmaLogin(), u"ana"_s);
        QCOMPARE(x.f.keychain.load(u"figma"_s), json({{u"token"_s, FigmaServices::token}, {u"login"_s, u"ana"_s}}));
        QVERIFY(x.f.state->design().design().isEmpty());

        // A refused token changes nothing; another account replaces this one.
        QVERIFY(failureOf(x.connections().connectFigma(u"figd_bad"_s))
                    .first.startsWith(u"Figma no ha aceptado ese token"_s));
        QCOMPARE(x.connections().figmaLogin(), u"ana"_s);
        x.figma.figma().addToken(u"figd_eva"_s, u"eva"_s);
        blockingWait(x.connections().connectFigma(u"figd_eva"_s));
        QCOMPARE(x.connections().figmaLogin(), u"eva"_s);
        // The keychain has one item under "figma", so the second account overwrites the first
        // instead of being kept next to it.
        QCOMPARE(x.f.keychain.load(u"figma"_s), json({{u"token"_s, u"figd_eva"_s}, {u"login"_s, u"eva"_s}}));
    }

    // An item counts only when it parses as JSON and has both fields; a token without a login is
    // not half an account.
    void theStoredAccountIsReadAtStart_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<bool>("connected");
        QTest::newRow("readable") << json({{u"token"_s, u"t"_s}, {u"login"_s, u"ana"_s}}) << true;
        QTest::newRow("not JSON") << QByteArray("token=t") << false;
        QTest::newRow("without login") << json({{u"token"_s, u"t"_s}}) << false;
    }
    void theStoredAccountIsReadAtStart()
    {
        QFETCH(QByteArray, item);
        QFETCH(bool, connected);
        test::StateFixture f;
        f.keychain.save(item, u"figma"_s);
        f.state.connections().loadFigma();
        // Token and login are there together or not at all, so code that finds one can expect the
        // other after a load.
        QCOMPARE(f.state.connections().figmaLogin().has_value(), connected);
        QCOMPARE(f.state.connections().figmaToken().has_value(), connected);
        // Loading only reads: even an item it cannot use stays in the keychain byte for byte.
        QCOMPARE(f.keychain.load(u"figma"_s), item);
    }

    void disconnectingKeepsFilesAndTheirState()
    {
        Fixture x;
        x.connect();
        blockingWait(x.connections().addFigmaFile(pastedLink, x.productID));
        x.connections().disconnectFigma();
        // Disconnecting has to clear both places; a token left in the keychain would come back at
        // the next loadFigma().
        QVERIFY(!x.connections().figmaToken() && !x.f.keychain.load(u"figma"_s));
        QCOMPARE(x.files().size(), 1);
        // value(key) gives a default state for a missing key, so it is the file inside that shows
        // the entry survived.
        QVERIFY(x.f.state->design().design().value(key).file);
    }

    void aLinkIsCheckedBeforeTheAccount()
    {
        // No account is connected in this test. The first call breaks both rules and reports the
        // link, which shows the link is checked first; the second has a good link and gets as far
        // as the account. Neither sends a request.
        Fixture x;
        QCOMPARE(failureOf(x.connections().addFigmaFile(u"https://example.com/file/AbC123defG"_s, x.productID)).first,
                 u"Eso no parece un enlace de Figma. Cópialo con «Copiar enlace» en el archivo."_s);
        QCOMPARE(failureOf(x.connections().addFigmaFile(pastedLink, x.productID)).first,
                 u"Conecta primero tu cuenta de Figma."_s);
        QCOMPARE(x.figma.stubs.requestLog().entries().size(), 0);
    }

    void addingWritesTheBackendFirstThenLoadsTheFile()
    {
        Fixture x;
        x.connect();
        // Clears whatever connecting sent, so that the count of two GETs below belongs to the add
        // alone.
        x.figma.stubs.clearRequestLog();
        blockingWait(x.connections().addFigmaFile(pastedLink, x.productID));
        const QList<FigmaFileRef> expected{{key, u"Pantallas"_s}};
        QCOMPARE(x.files(), expected);
        QCOMPARE(x.backendFiles(), QJsonValue(QJsonArray{QJsonObject{{u"key"_s, key}, {u"name"_s, u"Pantallas"_s}}}));
        // Adding also marks the file as seen in the settings, under "figmaSeen." and its key.
        QVERIFY(x.f.defaults.contains(u"figmaSeen."_s + key));
        const DesignFileState state = x.f.state->design().design().value(key);
        QVERIFY(state.file);
        QCOMPARE(state.images.size(), 2);
        // The name, then the forced load.
        QCOMPARE(x.figma.requests(u"GET"_s, u"/v1/files/"_s + key).size(), 2);

        // Linked already: no request, no change.
        x.figma.stubs.clearRequestLog();
        // The first add has already written to the backend, so the count is taken now and compared
        // afterwards instead of being expected to be zero.
        const qsizetype updates = x.f.requests(u"PATCH"_s, u"/rest/v1/products"_s);
        // A bare file key is accepted as well as a link, and both lead to the same file, which is
        // how the duplicate is noticed.
        blockingWait(x.connections().addFigmaFile(key, x.productID));
        QCOMPARE(x.figma.stubs.requestLog().entries().size(), 0);
        QCOMPARE(x.f.requests(u"PATCH"_s, u"/rest/v1/products"_s), updates);
    }

    void twoAddsOfOneLinkListItOnce()
    {
        Fixture x;
        x.connect();
        x.figma.figma().setFile(u"ZZZ999zzzz"_s, FigmaServices::file(1));
        // All three are started before any is joined, so they can overlap; awaiting them one by
        // one would only test adds in sequence. Three calls must leave two entries: the repeated
        // link is listed once, and the third file must not overwrite the first or be lost.
        const SharedTask<void> first = SharedTask<void>::start(x.connections().addFigmaFile(pastedLink, x.productID));
        const SharedTask<void> second = SharedTask<void>::start(x.connections().addFigmaFile(pastedLink, x.productID));
        const SharedTask<void> third
            = SharedTask<void>::start(x.connections().addFigmaFile(u"ZZZ999zzzz"_s, x.productID));
        blockingWait(first.join());
        blockingWait(second.join());
        blockingWait(third.join());
        // Entries follow the order of the calls. Both files are called "Pantallas", so it is the
        // key and not the name that tells files apart.
        const QList<FigmaFileRef> expected{{key, u"Pantallas"_s}, {u"ZZZ999zzzz"_s, u"Pantallas"_s}};
        QCOMPARE(x.files(), expected);
        QCOMPARE(x.backendFiles().toArray().size(), 2);
    }

    void aFailedWriteChangesNothing()
    {
        Fixture x;
        x.connect();
        // The file's name is asked for before anything is written, so a 404 there leaves the list
        // as it was. The next add gets past this point and fails at the backend instead.
        x.figma.figma().setStatuses(u"/v1/files/"_s + key, {404});
        QCOMPARE(failureOf(x.connections().addFigmaFile(pastedLink, x.productID)).first,
                 u"Figma no encuentra ese archivo. Comprueba el enlace."_s);
        QVERIFY(x.files().isEmpty());

        // Now Figma answers and the write to products is what fails. As the backend is written
        // first, the local list stays empty and the file is not marked as seen.
        x.f.backend.faults().dropAlways(u"PATCH /rest/v1/products"_s);
        QCOMPARE(failureOf(x.connections().addFigmaFile(pastedLink, x.productID)).first,
                 u"Conectar un archivo necesita conexión a internet."_s);
        QVERIFY(x.files().isEmpty());
        QVERIFY(!x.f.defaults.contains(u"figmaSeen."_s + key));
        // The key is not linked at this point, yet the removal still goes to the backend and fails
        // there, with the same message as an add.
        QCOMPARE(failureOf(x.connections().removeFigmaFile(key, x.productID)).first,
                 u"Conectar un archivo necesita conexión a internet."_s);
    }

    // Connecting an account reads the product's linked files at once, so a
    // file's screen shows its frames without waiting for the next pass.
    void connectingLoadsTheLinkedFiles()
    {
        Fixture x;
        x.connect();
        blockingWait(x.connections().addFigmaFile(pastedLink, x.productID));
        x.connections().disconnectFigma();
        x.connect();
        // Connecting does not hand back the load it starts, so the test polls for the file instead
        // of awaiting it.
        QTRY_VERIFY(x.f.state->design().design().value(key).file);
        QCOMPARE(x.f.state->design().design().value(key).file->frames().size(), 2);
    }

    void removingLeavesTheDesignScreenOfThatFile()
    {
        Fixture x;
        x.connect();
        x.figma.figma().setFile(u"ZZZ999zzzz"_s, FigmaServices::file(1));
        blockingWait(x.connections().addFigmaFile(pastedLink, x.productID));
        blockingWait(x.connections().addFigmaFile(u"ZZZ999zzzz"_s, x.productID));

        x.f.state->show(AppScreen::design(key));
        // Removing a file other than the one on screen must not move the user; only removing the
        // shown file, below, leads to the home screen.
        blockingWait(x.connections().removeFigmaFile(u"ZZZ999zzzz"_s, x.productID));
        QCOMPARE(x.f.state->screen(), AppScreen::design(key));
        // A page open over the file's screen stays open.
        const QUuid page = QUuid::createUuid();
        x.f.state->setSelectedPageID(page);
        blockingWait(x.connections().removeFigmaFile(key, x.productID));
        QCOMPARE(x.f.state->screen(), AppScreen::home());
        QCOMPARE(x.f.state->selectedPageID(), std::optional(page));
        QVERIFY(x.files().isEmpty());
        // An empty array and not null: the row is still there, with its list of files emptied.
        QCOMPARE(x.backendFiles(), QJsonValue(QJsonArray()));
        // What was loaded and seen stays.
        QVERIFY(x.f.state->design().design().value(key).file);
    }
};

TAVORN_TEST_MAIN(FigmaAccountTest)
#include "tst_figmaaccount.moc"
