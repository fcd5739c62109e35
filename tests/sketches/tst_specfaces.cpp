// The faces of a spec page: the tab bar's items and its Figma count, the
// editor choosing and building a face, and the Figma tab's states, cards
// and card clicks.
#include "AppearancePictures.h"
#include "ScreenFixture.h"
#include "SpecFixture.h"
#include "TavornTest.h"

#include "app/SheetRequests.h"
#include "design/DesignImage.h"
#include "design/DesignImageCache.h"
#include "pages/ListEmpty.h"
#include "sketches/SpecFigmaTab.h"
#include "sketches/SpecSketchesTab.h"
#include "sketches/SpecTabBar.h"
#include "ui/style/StyledButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// Flattens the cards to "file key/frame name" in model order, so one list comparison checks which
// frames were picked, the order of the files and the order of frames inside each file.
QStringList cardNames(const SpecFigmaTabModel &model)
{
    QStringList names;
    for (const SpecFigmaTabModel::Card &card : model.cards)
        names.append(card.citation.file.key + u"/"_s + card.citation.frame.name);
    return names;
}

} // namespace

// SpecFixture tests compute the models, or build the Figma tab alone, straight from app state;
// ScreenFixture tests open the whole editor and click through its tab bar. Qt Test runs each
// private slot as a test and feeds it the rows of the slot with the same name plus _data. Q_OBJECT
// in a .cpp file is why the generated .moc is included at the end.
class SpecFacesTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the frame names of one linked file and the spec's number. An empty optional
    // as the count means the item shows no number at all, which is how a result of none is told
    // apart from a zero.
    void theFigmaItemCountsCitingFramesAndNeverShowsZero_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<std::optional<int>>("number");
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<QString>("help");
        // Three of these five names cite S-7: the code may stand at the start or the end of the
        // name. "S-70 otra" contains the same characters but belongs to another spec, so a plain
        // substring search would give 4 and fail the first row.
        const QStringList three{u"S-7 · Pago"_s, u"Inicio"_s, u"S-7 error"_s, u"S-70 otra"_s, u"Pago S-7"_s};
        QTest::addRow("three frames cite S-7")
            << three << std::optional<int>(7) << std::optional<int>(3) << u"Marcos de Figma con «S-7» en su nombre"_s;
        QTest::addRow("none cites it") << QStringList{u"Inicio"_s} << std::optional<int>(7) << std::optional<int>()
                                       << u"Marcos de Figma con «S-7» en su nombre"_s;
        QTest::addRow("no file loaded") << QStringList() << std::optional<int>(7) << std::optional<int>()
                                        << u"Marcos de Figma con «S-7» en su nombre"_s;
        // Without a number there is no code to search for. The help text then quotes nothing, and
        // the count stays empty although frames are loaded; matching an empty code against names
        // would count all five.
        QTest::addRow("a spec without a number")
            << three << std::optional<int>() << std::optional<int>() << u"Marcos de Figma con «» en su nombre"_s;
    }
    void theFigmaItemCountsCitingFramesAndNeverShowsZero()
    {
        QFETCH(QStringList, frames);
        QFETCH(std::optional<int>, number);
        QFETCH(std::optional<int>, count);
        QFETCH(QString, help);
        test::SpecFixture x(number);
        x.link({{u"k1"_s, u"Pantallas"_s}});
        // With no names the load is skipped, so that row has a file that is linked but has no
        // design data, unlike the row whose loaded file merely lacks a citing frame.
        if (!frames.isEmpty())
            x.load(u"k1"_s, frames);
        const QList<SpecTabBar::Item> items = SpecTabBar::items(x.state(), SpecTab::sketches, x.code());
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].title, u"Documento"_s);
        QCOMPARE(items[0].help, u"El texto de la spec"_s);
        QCOMPARE(items[1].title, u"Bocetos"_s);
        QCOMPARE(items[1].help, u"Bocetos de Tavorn hechos desde esta spec"_s);
        QCOMPARE(items[2].title, u"Figma"_s);
        QCOMPARE(items[2].count, count);
        QCOMPARE(items[2].help, help);
        // The other items never count, and only the bound tab is selected.
        QVERIFY(!items[0].count && !items[1].count);
        // The outer parentheses keep the commas inside the braced lists from being read as
        // separators between the macro's arguments.
        QCOMPARE((QList<bool>{items[0].selected, items[1].selected, items[2].selected}),
                 (QList<bool>{false, true, false}));
    }

    // Runs through the bar's life inside an open editor: no count before the load, a live count
    // after it, then switching faces. The steps build on each other, so their order matters.
    void theBarFollowsALoadAndTheEditorsChoice()
    {
        test::ScreenFixture s(PageKind::spec, u"Pago"_s);
        LocalPage page = s.stored();
        page.number = 7;
        s.f.state.store()->put(page);
        Product product = s.product;
        product.figmaFiles = {{u"k1"_s, u"Pantallas"_s}};
        s.f.state.store()->setProducts({product});
        s.open();
        SpecTabBar *bar = s.view->tabBar();
        QVERIFY(!bar->shown()[2].count);
        // Takes the button's last label as the count, which relies on the count being created
        // after the button's other labels. isVisibleTo(bar) asks whether the label would show if
        // the bar did, so the check doesn't depend on the window being on screen.
        QLabel *count = bar->button(SpecTab::figma)->findChildren<QLabel *>().last();
        QVERIFY(!count->isVisibleTo(bar));

        // A file finishing its load while the bar is shown.
        DesignFileState loaded;
        FigmaFile file;
        file.key = u"k1"_s;
        file.pages
            = {FigmaPage{u"0:1"_s, u"P"_s, {{u"1:1"_s, u"S-7 · Pago"_s, 1, 1}, {u"1:2"_s, u"S-7 · Error"_s, 1, 1}}}};
        loaded.file = file;
        // Both frames of the file cite S-7, so the count becomes 2. It is compared right away,
        // without letting the event loop run, so the bar has to update during this call.
        s.f.state.design().setDesign({{u"k1"_s, loaded}});
        QCOMPARE(bar->shown()[2].count, std::optional<int>(2));
        QVERIFY(count->isVisibleTo(bar));
        QCOMPARE(count->text(), u"2"_s);

        // Clicking a tab is the editor's choice; the same tab again changes nothing.
        QSignalSpy chosen(bar, &SpecTabBar::tabChosen);
        bar->button(SpecTab::figma)->click();
        QCOMPARE(s.view->tab(), SpecTab::figma);
        QVERIFY(qobject_cast<SpecFigmaTab *>(s.view->tabView()));
        // QPointer turns null when its widget is destroyed, which lets the later check prove that
        // the face was deleted and not just hidden.
        QPointer<QWidget> figma = s.view->tabView();
        // The spy still holds one signal after this second click, and the face is the same widget,
        // so a repeated choice neither announces itself nor rebuilds the tab.
        bar->button(SpecTab::figma)->click();
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(s.view->tabView(), figma.data());
        QVERIFY(!s.view->showsBanner() && !s.view->showsDetails());

        // Leaving the face drops it; coming back builds it anew.
        bar->button(SpecTab::document)->click();
        // Checked straight after the click, with no event loop turn between, so a face left to
        // deleteLater would still be alive here and fail.
        QVERIFY(!figma);
        QVERIFY(!s.view->tabView());
        QVERIFY(s.view->showsDetails());
        QCOMPARE(bar->tab(), SpecTab::document);
    }

    // Both faces follow the spec while shown: a number given meanwhile
    // names the Figma face's citation and the exported sketch file. The
    // build banner shows over every face of a spec in design.
    void theFacesFollowTheSpecUnderTheBanner()
    {
        test::ScreenFixture s(PageKind::spec, u"Pago"_s);
        LocalPage page = s.stored();
        // The design status is what brings up the banner checked below; it is stored before the
        // editor opens.
        page.status = PageStatus::design;
        s.f.state.store()->put(page);
        Product product = s.product;
        product.figmaFiles = {{u"k1"_s, u"Pantallas"_s}};
        s.f.state.store()->setProducts({product});
        s.open();
        QVERIFY(s.view->showsBanner());
        SpecTabBar *bar = s.view->tabBar();

        bar->button(SpecTab::figma)->click();
        auto *figma = qobject_cast<SpecFigmaTab *>(s.view->tabView());
        QVERIFY(figma);
        QVERIFY(s.view->showsBanner());
        // Reads the page back before changing it, so that putting it writes the new number on top
        // of what the store holds now and not over it with an older copy.
        page = s.stored();
        page.number = 8;
        s.f.state.store()->put(page);
        // No frame is loaded, so the face is in its empty state, whose detail text quotes the
        // spec's code. That makes the text a handle on the code the face currently uses.
        QTRY_VERIFY(figma->model().detail.contains(u"«S-8»"_s));

        bar->button(SpecTab::sketches)->click();
        auto *sketches = qobject_cast<SpecSketchesTab *>(s.view->tabView());
        QVERIFY(sketches);
        QVERIFY(s.view->showsBanner());
        page = s.stored();
        page.number = 9;
        s.f.state.store()->put(page);
        QTRY_COMPARE(sketches->page().code(), std::optional<QString>(u"S-9"_s));
        // The face took the new number in place: it is still the widget found before the change.
        QCOMPARE(s.view->tabView(), sketches);
    }

    void theEditorOpensOnSketchesOnlyWhenAskedForThisPage()
    {
        test::ScreenFixture s(PageKind::spec);
        // A random id stands for a request made for some other page. Opening this page must ignore
        // it and start on the document.
        s.f.state.setOpenSpecSketches(QUuid::createUuid());
        s.open();
        QCOMPARE(s.view->tab(), SpecTab::document);
        QCOMPARE(s.view->tabBar()->tab(), SpecTab::document);
        s.close();
        s.f.state.setOpenSpecSketches(s.page.id);
        s.open();
        QCOMPARE(s.view->tabBar()->tab(), SpecTab::sketches);
        QVERIFY(s.view->tabBar()->shown()[1].selected);
        // Opening the page uses the request up; if it stayed, the next opening would land on the
        // sketches again without being asked.
        QVERIFY(!s.f.state.openSpecSketches());
    }

    void theFigmaTabStates_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<std::optional<int>>("number");
        // The enum travels as an int, so the table and QCOMPARE handle a plain number, which is
        // also readable in a failure message.
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        using C = SpecFigmaTabModel::Content;
        QTest::addRow("no linked file") << false << QStringList() << std::optional<int>(7) << int(C::noFigma)
                                        << u"Sin Figma"_s
                                        << u"Conecta un archivo de Figma y pon «S-7» en el nombre de sus marcos."_s;
        // A linked file is enough to leave the "Sin Figma" state, even before its frames arrive;
        // the text then asks for a frame name and no longer for a connection.
        QTest::addRow("not loaded yet") << true << QStringList() << std::optional<int>(7) << int(C::noFrame)
                                        << u"Ningún marco de esta spec"_s
                                        << u"Pon «S-7» en el nombre de un marco de Figma y saldrá aquí."_s;
        // The file does have a frame called S-7, but a spec without a number cites nothing, so the
        // result is the empty state and not a card.
        QTest::addRow("no number") << true << QStringList{u"S-7"_s} << std::optional<int>() << int(C::noFrame)
                                   << u"Ningún marco de esta spec"_s
                                   << u"Pon «» en el nombre de un marco de Figma y saldrá aquí."_s;
        QTest::addRow("frames") << true << QStringList{u"S-7 · Pago"_s} << std::optional<int>(7) << int(C::frames)
                                << QString() << QString();
    }
    void theFigmaTabStates()
    {
        QFETCH(bool, linked);
        QFETCH(QStringList, frames);
        QFETCH(std::optional<int>, number);
        QFETCH(int, content);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        test::SpecFixture x(number);
        if (linked)
            x.link({{u"k1"_s, u"Pantallas"_s}});
        if (!frames.isEmpty())
            x.load(u"k1"_s, frames);
        const SpecFigmaTabModel model = SpecFigmaTabModel::of(x.state(), x.code());
        QCOMPARE(int(model.content), content);
        QCOMPARE(model.title, title);
        QCOMPARE(model.detail, detail);
    }

    void theCardsKeepTheFilesOrderAndOpenTheirFrame()
    {
        test::SpecFixture x;
        // The product lists k2 before k1, while the loads below run the other way round. The cards
        // must follow the product's list: k2 gives A and B, with "Inicio" dropped, and then k1
        // gives "S-7 · Web". Sorting by key or by load order would put k1 first.
        x.link({{u"k2"_s, u"Móvil"_s}, {u"k1"_s, u"Web"_s}});
        x.load(u"k1"_s, {u"S-7 · Web"_s, u"Otra"_s});
        x.load(u"k2"_s, {u"Inicio"_s, u"S-7 · A"_s, u"S-7 · B"_s});
        const SpecFigmaTabModel model = SpecFigmaTabModel::of(x.state(), u"S-7"_s);
        QCOMPARE(cardNames(model), (QStringList{u"k2/S-7 · A"_s, u"k2/S-7 · B"_s, u"k1/S-7 · Web"_s}));
        QCOMPARE(model.cards[0].help, u"Ver «S-7 · A» en grande y comentarlo"_s);
        QCOMPARE(model.cards[2].citation.file.name, u"Web"_s);
        QVERIFY(model.cards[0].image && model.cards[0].image->isLocalFile());

        // Selects the spec first, so that the empty selection checked at the end is an effect of
        // the click and not the starting state.
        x.state().setSelectedPageID(x.spec.id);
        SpecFigmaTab tab(x.state(), u"S-7"_s);
        tab.resize(900, 700);
        tab.show();
        QList<QAbstractButton *> cards = tab.findChildren<QAbstractButton *>(u"figmaFrameCard"_s);
        QCOMPARE(cards.size(), 3);
        cards[1]->click();
        // The second card is "S-7 · B", the third frame loaded into k2, hence id 1:3. An index
        // counted over the cards alone would point to 1:2, the frame of the first card.
        QCOMPARE(x.state().designFrame(), std::optional<QString>(u"1:3"_s));
        QTRY_COMPARE(x.state().screen(), AppScreen::design(u"k2"_s));
        QVERIFY(!x.state().selectedPageID());
    }

    void aLoadEndingSwitchesFromTheEmptyStateToTheGrid()
    {
        test::SpecFixture x;
        x.link({{u"k1"_s, u"Web"_s}});
        // The file is linked but not loaded when the tab is built, so it starts on the empty state
        // and has to swap its content by itself once the load ends.
        SpecFigmaTab tab(x.state(), u"S-7"_s);
        tab.show();
        QCOMPARE(tab.findChild<ListEmpty *>()->title(), u"Ningún marco de esta spec"_s);
        x.load(u"k1"_s, {u"S-7 · Web"_s});
        QTRY_VERIFY(tab.findChild<QAbstractButton *>(u"figmaFrameCard"_s));
        QVERIFY(!tab.findChild<ListEmpty *>());
    }

    void connectFigmaOpensTheConnectionSheet()
    {
        test::SpecFixture x;
        // The product has no linked file here, which is the state that offers the connect button.
        SpecFigmaTab tab(x.state(), u"S-7"_s);
        auto *connect = tab.findChild<StyledButton *>(u"connectFigma"_s);
        QVERIFY(connect);
        QCOMPARE(connect->toolTip(), u"Conectar archivos de Figma a este producto"_s);
        connect->click();
        QCOMPARE(x.state().sheets().connecting(), std::optional<Service>(Service::figma));
    }

    void pictures_data() { test::appearanceRows(); }
    void pictures()
    {
        // Declared before the screen, so it is in place when the widgets are built and, as locals
        // are destroyed in reverse order, outlasts them.
        const test::PictureAppearance appearance;
        test::ScreenFixture s(PageKind::spec, u"Pago con tarjeta"_s);
        LocalPage page = s.stored();
        page.number = 7;
        s.f.state.store()->put(page);
        QTemporaryDir pictures;
        s.open();
        s.view->tabBar()->button(SpecTab::figma)->click();
        QCOMPARE(s.view->findChild<ListEmpty *>()->title(), u"Sin Figma"_s);
        QVERIFY(appearance.save(*s.view, u"specfaces-nofigma"_s));

        Product product = s.product;
        product.figmaFiles = {{u"k1"_s, u"Pantallas de la app"_s}};
        s.f.state.store()->setProducts({product});

        // The frames, with their pictures read.
        FigmaFile file;
        file.key = u"k1"_s;
        DesignFileState loaded;
        // Three frames, each on its own page, with hues 30, 60 and 90 to tell the pictures apart.
        // The images are a fifth of the frame's 390 by 844, rounded to 78 by 169, so they keep its
        // proportions.
        for (int i = 1; i <= 3; ++i) {
            const QString id = u"1:%1"_s.arg(i);
            file.pages.append(FigmaPage{u"0:%1"_s.arg(i), u"P"_s, {{id, u"S-7 · Paso %1"_s.arg(i), 390, 844}}});
            QImage image(78, 169, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(30 * i, 120, 220));
            const QString path = pictures.filePath(u"%1.png"_s.arg(i));
            QVERIFY(image.save(path));
            // The picture is filed under the frame's own id, which is the link between a card and
            // its image.
            loaded.images.insert(id, QUrl::fromLocalFile(path));
        }
        loaded.file = file;
        s.f.state.design().setDesign({{u"k1"_s, loaded}});
        // The cards must exist before the reads are waited for, since it is the cards' images that
        // ask for the pictures. The later retry gives the event loop time to hand the result to
        // the widget before the screen is saved.
        QTRY_VERIFY(s.view->findChild<QAbstractButton *>(u"figmaFrameCard"_s));
        DesignImageCache::shared().waitForReads();
        const QList<DesignImage *> images = s.view->tabView()->findChildren<DesignImage *>();
        QCOMPARE(images.size(), 3);
        QTRY_VERIFY(!images.last()->image().isNull());
        QVERIFY(appearance.save(*s.view, u"specfaces-figma"_s));
    }
};

TAVORN_TEST_MAIN(SpecFacesTest)

#include "tst_specfaces.moc"
