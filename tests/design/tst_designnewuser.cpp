// A maker new to the design files, in the main window against the stand-in
// and the local backend: connects a token in the Figma sheet, pastes a file
// link, and the sheet closes on the file's grid of frames with pictures.
#include "AppearancePictures.h"
#include "BackendFixture.h"
#include "BlockingWait.h"
#include "FigmaServices.h"
#include "TavornTest.h"

#include "app/SheetRequests.h"
#include "design/DesignFileView.h"
#include "design/DesignImage.h"
#include "design/DesignImageCache.h"
#include "design/DesignState.h"
#include "design/FigmaSection.h"
#include "design/FrameCard.h"
#include "design/FrameGrid.h"
#include "services/connections/ConnectionsState.h"
#include "ui/style/SheetPresenter.h"
#include "ui/window/MainView.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::blockingWait;
using test::FigmaServices;

namespace {

// The stub's file, the pasted link and the expected screen are all built from this one value, so
// the test follows a single file from end to end.
const QString key = u"AbC123defG"_s;

// Finds the dialog by its presenter's name and gives null when no presenter is called that.
// Callers test the pointer before using it.
QDialog *sheet(const MainView &view)
{
    for (SheetPresenter *presenter : view.presenters()) {
        if (presenter->name() == u"connecting"_s)
            return presenter->dialog();
    }
    return nullptr;
}

} // namespace

// Walks one window through token, link and grid in a single pass, once for each appearance row.
// The steps build on each other: the link field is used only after the token has connected, and
// the grid is checked only after the sheet has closed.
class DesignNewUserTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromATokenToTheGrid_data() { test::appearanceRows(); }
    void fromATokenToTheGrid()
    {
        const test::PictureAppearance appearance;
        test::BackendFixture f;
        FigmaServices figma;
        // Pictures left on disk by an earlier run could fill the grid without a download, so the
        // cache goes first.
        QDir(DesignState::cacheRoot()).removeRecursively();
        // Set before the window exists, so that what the sheet sends goes to the stub.
        f.state->design().setEndpoints(figma.endpoints());
        QJsonArray checkout;
        // Frames 1:1 to 1:3 go on the first page and 2:4 and 2:5 on the second, which makes the
        // five pictures and cards expected at the end.
        for (int i = 1; i <= 3; ++i)
            checkout.append(FigmaServices::frame(u"1:%1"_s.arg(i), u"Pago %1"_s.arg(i)));
        QJsonArray home;
        for (int i = 4; i <= 5; ++i)
            home.append(FigmaServices::frame(u"2:%1"_s.arg(i), u"Inicio %1"_s.arg(i)));
        figma.figma().setFile(key,
                              FigmaServices::fileWith({FigmaServices::node(u"0:1"_s, u"CANVAS"_s, checkout, u"Pago"_s),
                                                       FigmaServices::node(u"0:2"_s, u"CANVAS"_s, home, u"Inicio"_s)}));
        blockingWait(f.state->createProduct(u"Alfa"_s, u"alfa"_s, u"🚀"_s));
        f.state->setSelectedProductID(f.store().products().last().id);

        MainView view(*f.state);
        view.resize(1100, 720);
        view.show();
        f.state->sheets().setConnecting(Service::figma);
        QTRY_VERIFY(sheet(view) && sheet(view)->isVisible());
        QDialog *dialog = sheet(view);
        auto *section = dialog->findChild<FigmaSection *>();
        QVERIFY(section);

        auto *token = section->findChild<QLineEdit *>(u"token"_s);
        // The stub knows this token as belonging to "ana", the login awaited after Return.
        QTest::keyClicks(token, FigmaServices::token);
        QVERIFY(appearance.save(*dialog, u"newuser-1-token"_s));
        QTest::keyClick(token, Qt::Key_Return);
        QTRY_COMPARE(f.state->connections().figmaLogin(), u"ana"_s);
        // Return runs the field's action and leaves the sheet open.
        QCOMPARE(f.state->sheets().connecting(), Service::figma);

        // The sheet may be made again for the new account: look it up anew.
        QTRY_VERIFY(sheet(view) && sheet(view)->findChild<FigmaSection *>());
        dialog = sheet(view);
        section = dialog->findChild<FigmaSection *>();
        auto *link = section->findChild<QLineEdit *>(u"link"_s);
        QTRY_VERIFY(link->isVisible());
        // The link carries a title and a node-id besides the key, yet the screen compared below is
        // made from the key alone.
        QTest::keyClicks(link, u"https://www.figma.com/design/%1/Pantallas?node-id=0-1"_s.arg(key));
        QVERIFY(appearance.save(*dialog, u"newuser-2-link"_s));
        QTest::keyClick(link, Qt::Key_Return);

        // The sheet closes on the file's screen, and its grid fills in.
        QTRY_VERIFY(!f.state->sheets().connecting());
        QCOMPARE(f.state->screen(), AppScreen::design(key));
        auto *screen = view.findChild<DesignFileView *>();
        QTRY_VERIFY(screen && screen->grid());
        // Loading must have ended before the counts mean anything; pictures and cards are then
        // polled, as they can follow later.
        QTRY_VERIFY(f.state->design().designLoading().isEmpty());
        QTRY_COMPARE(f.state->design().design().value(key).images.size(), 5);
        QTRY_COMPARE(screen->grid()->cards().size(), 5);
        for (FrameCard *card : screen->grid()->cards())
            QTRY_VERIFY(!card->picture()->image().isNull());
        // Outstanding reads of the shared cache finish first, so the saved picture does not depend
        // on their timing.
        DesignImageCache::shared().waitForReads();
        QVERIFY(appearance.save(view, u"newuser-3-grid"_s));
    }
};

TAVORN_TEST_MAIN(DesignNewUserTest)
#include "tst_designnewuser.moc"
