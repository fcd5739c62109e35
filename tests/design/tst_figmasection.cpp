// The Figma part of the Figma connection sheet against the stand-in and the
// local backend: connecting a token, adding and removing files, one action at
// a time, failures kept under the steps with the fields as typed.
#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "FigmaFixture.h"
#include "TavornTest.h"

#include "app/SheetRequests.h"
#include "design/DesignState.h"
#include "design/FigmaSection.h"
#include "design/FigmaSectionModel.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/FlowStep.h"
#include "services/connections/ServiceSheet.h"
#include "services/connections/WarningLine.h"
#include "ui/style/StyledButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::blockingWait;
using test::FigmaServices;

namespace {

// Both name the same file: the adding test types either one and must end on the screen for key,
// and the later tests link through pastedLink and then look the file up by key.
const QString key = test::FigmaFixture::fileKey;
const QString pastedLink = test::FigmaFixture::pastedLink;

// The product selected, as the sheet is opened for it.
struct Fixture : test::FigmaFixture
{
    // files() reads through the selected product, so without this selection it would give an empty
    // list whatever had been added.
    Fixture() { f.state->setSelectedProductID(productID); }

    AppState &state() { return *f.state; }
    // No selected product and a product without files both give an empty list, so the isEmpty()
    // checks below mean something only because the constructor selected one.
    QList<FigmaFileRef> files() const
    {
        const std::optional<Product> product = f.state->selectedProduct();
        return product ? product->figmaFiles : QList<FigmaFileRef>();
    }
};

} // namespace

// Each test builds its own Fixture, so no login or file carries over between them. Tests on
// FigmaSectionModel wait for the returned task with blockingWait and can then check at once. The
// widget test has no task to wait for, since key presses start the work, so it polls with the QTRY
// macros.
class FigmaSectionTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One model goes through three attempts in a row, blank, refused and accepted, so the last
    // also proves that an earlier error is cleared. The fixture's connect() is not called here,
    // because connecting is what is being tested.
    void aTokenIsConnectedAndTheFieldEmptied()
    {
        Fixture x;
        FigmaSectionModel model(x.state());
        QVERIFY(!model.accountDone() && !model.filesEnabled());

        // Only spaces: nothing is asked or stored, no error, the field empties.
        model.setToken(u"   "_s);
        // A blank token does not disable connecting, so connect() itself has to drop it.
        QVERIFY(model.canConnect());
        blockingWait(model.connect());
        QVERIFY(!model.error());
        QVERIFY(model.token().isEmpty());
        QVERIFY(!x.state().connections().figmaLogin());

        model.setToken(u"figd_bad"_s);
        blockingWait(model.connect());
        // A refused token stays in the field to be corrected, unlike a blank or accepted one,
        // which is emptied.
        QVERIFY(model.error() && model.error()->startsWith(u"Figma no ha aceptado ese token"_s));
        QCOMPARE(model.token(), u"figd_bad"_s);

        model.setToken(FigmaServices::token);
        blockingWait(model.connect());
        QVERIFY(!model.error());
        QVERIFY(model.token().isEmpty());
        QCOMPARE(x.state().connections().figmaLogin(), u"ana"_s);
        // The account alone opens the files step; it counts as done only once a file is linked.
        QVERIFY(model.accountDone() && model.filesEnabled() && !model.filesDone());
    }

    void addingALinkClosesTheSheetOnTheFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addRow("link") << pastedLink;
        QTest::addRow("bare key") << key;
    }
    void addingALinkClosesTheSheetOnTheFile()
    {
        QFETCH(QString, typed);
        Fixture x;
        x.connect();
        // Marks the sheet as open for Figma, so that the check on connecting() after add() shows
        // it was closed by the adding.
        x.state().sheets().setConnecting(Service::figma);
        FigmaSectionModel model(x.state());
        model.setLink(typed);
        blockingWait(model.add());
        QVERIFY(!model.error());
        QVERIFY(model.link().isEmpty());
        QCOMPARE(x.files().size(), 1);
        // The name is the one the service gives for the file, whichever form was typed.
        QCOMPARE(x.files()[0].name, u"Pantallas"_s);
        QVERIFY(!x.state().sheets().connecting());
        QCOMPARE(x.state().screen(), AppScreen::design(key));
        QVERIFY(model.filesDone());

        // The same file again: no second row, no error, its screen again.
        x.state().sheets().setConnecting(Service::figma);
        // Going home first matters: the first add already left the file's screen showing, and the
        // last check would pass without the second add doing anything.
        x.state().show(AppScreen::home());
        model.setLink(pastedLink);
        blockingWait(model.add());
        QVERIFY(!model.error());
        QCOMPARE(x.files().size(), 1);
        QCOMPARE(x.state().screen(), AppScreen::design(key));
    }

    void aRefusedLinkStaysWithItsError_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // A status of 0 means that no answer is scripted, so these rows must be refused for their
        // text. An empty link gets an error, where a blank token is dropped in silence.
        QTest::addRow("empty") << QString() << 0
                               << u"Eso no parece un enlace de Figma. Cópialo con «Copiar enlace» en el archivo."_s;
        QTest::addRow("not Figma") << u"https://example.com/x"_s << 0
                                   << u"Eso no parece un enlace de Figma. Cópialo con «Copiar enlace» en el archivo."_s;
        QTest::addRow("404") << pastedLink << 404 << u"Figma no encuentra ese archivo. Comprueba el enlace."_s;
        QTest::addRow("429") << pastedLink << 429
                             << u"Figma ha pedido esperar un poco. Tavorn volverá a mirar más tarde."_s;
    }
    void aRefusedLinkStaysWithItsError()
    {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QString, error);
        Fixture x;
        x.connect();
        x.state().sheets().setConnecting(Service::figma);
        // The status is set for this one file's path, after connect() and before add(), so it
        // meets the request that adding makes.
        if (status)
            x.figma.figma().setStatuses(u"/v1/files/"_s + key, {status});
        FigmaSectionModel model(x.state());
        model.setLink(typed);
        blockingWait(model.add());
        QCOMPARE(model.error(), error);
        QCOMPARE(model.link(), typed);
        // A failure must also end the working state, or every later action on the model would be
        // ignored as in the next test.
        QVERIFY(!model.working());
        QCOMPARE(x.state().sheets().connecting(), Service::figma);
        QVERIFY(x.files().isEmpty());
    }

    void aSecondActionWhileOneRunsIsIgnored()
    {
        Fixture x;
        x.connect();
        FigmaSectionModel model(x.state());
        model.setLink(pastedLink);
        // The hold is placed before add() so that its request stays unanswered, which keeps the
        // model working for as long as the test needs.
        x.figma.stubs.hold(servicestubs::FigmaStub::serviceName, u"GET /v1/files/"_s + key);
        // A QCoro task runs at once up to its first suspension, so working() is already true when
        // add() returns, before the event loop has turned.
        QCoro::Task<void> first = model.add();
        QVERIFY(model.working());
        QVERIFY(!model.canAdd());
        // Return in the field while the first runs: nothing happens.
        QCoro::Task<void> second = model.add();
        // A task ready straight away has finished without suspending: the second call was dropped,
        // not queued behind the first.
        QVERIFY(second.isReady());
        QCoro::Task<void> removal = model.remove(key);
        QVERIFY(removal.isReady());
        QVERIFY(model.working());
        // The request reaches the stub only while events run, hence the polling. Waiting for it
        // also means release() has something to let go.
        QTRY_COMPARE(x.figma.stubs.heldCount(), 1);
        x.figma.stubs.release();
        // The task can only be moved, not copied, and first must not be used after this.
        blockingWait(std::move(first));
        QVERIFY(!model.working());
        QCOMPARE(x.files().size(), 1);
    }

    void removingAFileLeavesFigmaAlone()
    {
        Fixture x;
        x.connect();
        blockingWait(x.state().connections().addFigmaFile(pastedLink, x.productID));
        // Removal happens with the file's own screen showing, so it also has to lead away from a
        // screen whose file is gone.
        x.state().show(AppScreen::design(key));
        FigmaSectionModel model(x.state());
        blockingWait(model.remove(key));
        QVERIFY(!model.error());
        QVERIFY(x.files().isEmpty());
        QCOMPARE(x.state().screen(), AppScreen::home());
    }

    void theSectionFollowsTheAccountAndFiles()
    {
        Fixture x;
        ServiceSheet sheet(x.state(), Service::figma);
        auto *section = sheet.findChild<FigmaSection *>();
        QVERIFY(section);
        // These pointers serve the whole test, so the section has to update its two steps in
        // place. The account step comes first, the files step second.
        const auto steps = section->findChildren<FlowStep *>();
        QCOMPARE(steps.size(), 2);
        QVERIFY(!steps[0]->isDone() && !steps[1]->isStepEnabled());
        auto *token = section->findChild<QLineEdit *>(u"token"_s);
        QCOMPARE(token->echoMode(), QLineEdit::Password);
        QVERIFY(!section->findChild<StyledButton *>(u"connect"_s)->isEnabled());

        // Typing and Return connect.
        sheet.show();
        QTest::keyClicks(token, FigmaServices::token);
        QVERIFY(section->findChild<StyledButton *>(u"connect"_s)->isEnabled());
        QTest::keyClick(token, Qt::Key_Return);
        // Return only starts the connection, so the login and the steps that follow it are polled.
        QTRY_COMPARE(x.state().connections().figmaLogin(), u"ana"_s);
        QTRY_VERIFY(steps[0]->isDone() && steps[1]->isStepEnabled());
        QCOMPARE(section->findChild<QLabel *>(u"handle"_s)->text(), u"ana"_s);

        // A pastedLink by Return: one row, titled with the file's name.
        auto *field = section->findChild<QLineEdit *>(u"link"_s);
        QVERIFY(field->placeholderText().startsWith(u"Pega el enlace del archivo (figma.com/design/"_s));
        QTest::keyClicks(field, pastedLink);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(x.files().size(), 1);
        // The state can hold the file before its row exists, so the row is awaited separately and
        // looked up by name each time.
        QTRY_COMPARE(section->findChildren<StyledButton *>(u"file"_s).size(), 1);
        QCOMPARE(section->findChildren<StyledButton *>(u"file"_s)[0]->text(), u"Pantallas"_s);
        QVERIFY(steps[1]->isDone());
        QTRY_VERIFY(field->text().isEmpty());

        // A refusal shows under the steps.
        QTest::keyClicks(field, u"nada"_s);
        QTest::keyClick(field, Qt::Key_Return);
        auto *error = section->findChild<WarningLine *>(u"error"_s);
        QTRY_VERIFY(error->isVisible());
        QVERIFY(error->text().startsWith(u"Eso no parece un enlace de Figma"_s));

        // "Usar otra" forgets the account; the file stays linked.
        section->findChild<StyledButton *>(u"useAnother"_s)->click();
        // The login is gone as soon as click() returns, while the step follows later and is
        // polled.
        QVERIFY(!x.state().connections().figmaLogin());
        QTRY_VERIFY(!steps[1]->isStepEnabled());
        QCOMPARE(x.files().size(), 1);
    }

    void aFileNameFromFigmaIsPlainText()
    {
        Fixture x;
        // The name is replaced before the file is linked, because linking is when it is read.
        QJsonObject file = FigmaServices::file(1);
        file.insert(u"name"_s, u"<b>Pantallas</b>"_s);
        x.figma.figma().setFile(key, file);
        x.connect();
        blockingWait(x.state().connections().addFigmaFile(pastedLink, x.productID));
        FigmaSection section(x.state());
        auto *name = section.findChild<StyledButton *>(u"file"_s);
        QCOMPARE(name->text(), u"<b>Pantallas</b>"_s);
        // Qt shows a tooltip that looks like HTML as rich text, so the name must be escaped there:
        // <b> becomes &lt;b&gt;. The button's text takes it as it is.
        QVERIFY(name->toolTip().contains(u"«&lt;b&gt;Pantallas&lt;/b&gt;»"_s));
    }

    void picture_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<bool>("connected");
        for (const Appearance appearance : Appearance::allCases()) {
            // Two pictures for each appearance: the sheet before any token, and with an account
            // and one file.
            QTest::addRow("%s-token", qPrintable(appearance.rawValue())) << appearance.rawValue() << false;
            QTest::addRow("%s-files", qPrintable(appearance.rawValue())) << appearance.rawValue() << true;
        }
    }
    void picture()
    {
        QFETCH(bool, connected);
        // Made before the fixture and the sheet, so it is in place when they are built and is
        // destroyed after them.
        const test::PictureAppearance appearance;
        Fixture x;
        if (connected) {
            x.connect();
            blockingWait(x.state().connections().addFigmaFile(pastedLink, x.productID));
        }
        ServiceSheet sheet(x.state(), Service::figma);
        sheet.resize(520, sheet.sizeHint().height());
        sheet.show();
        // The file's row is laid out by the events its adding posted.
        QCoreApplication::processEvents();
        QVERIFY(appearance.save(sheet, connected ? u"figmasection-files"_s : u"figmasection-token"_s));
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included after it.
TAVORN_TEST_MAIN(FigmaSectionTest)
#include "tst_figmasection.moc"
