// The sidebar's design block and the design block of a page's details panel:
// what each row, dot and help shows, the 300 s reload loop on the manual
// clock, and where a click leads.
#include "StateFixture.h"
#include "TavornTest.h"

#include "app/SheetRequests.h"
#include "design/DesignPanelSection.h"
#include "design/DesignState.h"
#include "design/SidebarDesign.h"
#include "services/connections/ConnectionsState.h"
#include "ui/style/StyledButton.h"

#include <QAbstractButton>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// Two keys are needed because frame IDs repeat between the files built here; only the file key
// tells such frames apart.
const QString key = u"AbC123defG"_s;
const QString otherKey = u"ZyX987wvuT"_s;

// Puts all the frames on one page and numbers them by position, so the first name gets "1:1", the
// second "1:2". Two files made this way share those IDs. An empty name list gives a loaded file
// with zero frames, which is not the same as a file that is not loaded.
FigmaFile fileOf(const QString &fileKey, const QStringList &names, const QDateTime &modified)
{
    FigmaFile file;
    file.key = fileKey;
    file.name = u"Pantallas"_s;
    file.version = u"1"_s;
    file.lastModified = modified;
    FigmaPage page{u"0:1"_s, u"Página"_s, {}};
    for (qsizetype i = 0; i < names.size(); ++i)
        page.frames.append(FigmaFrame{u"1:%1"_s.arg(i + 1), names[i], 100, 100});
    file.pages = {page};
    return file;
}

DesignFileState loaded(FigmaFile file)
{
    DesignFileState state;
    state.file = std::move(file);
    return state;
}

// Opens a store with one product and selects it, since the design block shows the selected
// product's files. The files are attached before the store opens, because the store is handed the
// product as it stands then.
struct Fixture
{
    test::StateFixture f;
    Product product;
    // Serves as the modification time of the built files and as the reference for when they were
    // last seen.
    const QDateTime modified{QDate(2024, 5, 1), QTime(10, 0), Qt::UTC};

    explicit Fixture(QList<FigmaFileRef> files = {FigmaFileRef{key, u"Pantallas"_s}})
    {
        product = test::StateFixture::makeProduct(u"Alfa"_s);
        product.figmaFiles = std::move(files);
        f.openStore({product});
        f.state.setSelectedProductID(product.id);
    }
    AppState &state() { return f.state; }
    DesignState &design() { return f.state.design(); }
};

} // namespace

class SidebarDesignTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFileRowShowsItsStateAndHelp_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("railDot");
        QTest::addColumn<QString>("help");
        // The two dots differ: the row's dot lights for an error or a change, the rail's only for
        // a change. An error alone therefore gives true and false, and with both present the help
        // names the error.
        QTest::addRow("not loaded") << false << false << false << false << false << u"Pantallas"_s;
        QTest::addRow("loaded, seen") << true << false << false << false << false << u"Pantallas"_s;
        QTest::addRow("changed") << true << false << true << true << true
                                 << u"Pantallas: ha cambiado desde la última vez que lo miraste"_s;
        QTest::addRow("error wins over a change")
            << true << true << true << true << true << u"Pantallas: Sin conexión."_s;
        QTest::addRow("error only") << false << true << false << true << false << u"Pantallas: Sin conexión."_s;
    }
    void aFileRowShowsItsStateAndHelp()
    {
        QFETCH(bool, loaded);
        QFETCH(bool, error);
        QFETCH(bool, changed);
        QFETCH(bool, dot);
        QFETCH(bool, railDot);
        QFETCH(QString, help);
        Fixture x;
        DesignFileState state;
        if (loaded)
            state.file = fileOf(key, {}, x.modified);
        if (error)
            state.error = u"Sin conexión."_s;
        x.design().setDesign({{key, state}});
        // Seen 60 seconds before the modification time counts as changed; seen at exactly that
        // time does not.
        if (loaded)
            x.design().markSeen(key, changed ? x.modified.addSecs(-60) : x.modified);
        const SidebarDesign::Face face = SidebarDesign::faceOf(x.state());
        QCOMPARE(face.files.size(), 1);
        const SidebarDesign::FileRow &row = face.files[0];
        // An unloaded file has no frame count at all, while a loaded one without frames reports 0.
        QCOMPARE(row.frames, loaded ? std::optional<qsizetype>(0) : std::nullopt);
        QCOMPARE(row.dot, dot);
        QCOMPARE(row.changed, railDot);
        QCOMPARE(row.help, help);
    }

    void selectionNeedsNoOpenPage()
    {
        Fixture x;
        x.state().show(AppScreen::design(key));
        QVERIFY(SidebarDesign::faceOf(x.state()).files[0].selected);
        const LocalPage page = x.f.addPage(x.product.id, PageKind::spec, u"Pago"_s);
        // The design screen is still the last one shown, yet an open page takes the selection away
        // from the file row, so two entries are never marked at once.
        x.state().setSelectedPageID(page.id);
        QVERIFY(!SidebarDesign::faceOf(x.state()).files[0].selected);
    }

    void theBlockOffersToConnectWithoutFiles()
    {
        Fixture x(QList<FigmaFileRef>{});
        SidebarDesign full(x.state(), false);
        // Without files the full block offers to connect instead of to add. The compact rail keeps
        // the add button and says in its tooltip that it connects Figma.
        QVERIFY(!full.findChild<QWidget *>(u"diseno.anadir"_s));
        auto *connect = full.findChild<StyledButton *>(u"diseno.conectar"_s);
        QVERIFY(connect);
        connect->click();
        QCOMPARE(x.state().sheets().connecting(), Service::figma);

        SidebarDesign rail(x.state(), true);
        QVERIFY(rail.findChild<StyledButton *>(u"diseno.anadir"_s)->toolTip().contains(u"Conectar Figma"_s));
    }

    void aRowOpensItsFile()
    {
        Fixture x;
        for (const bool compact : {false, true}) {
            // Going home before each round makes the compact block prove its own click; otherwise
            // the screen left by the first round would already satisfy the check.
            x.state().show(AppScreen::home());
            SidebarDesign block(x.state(), compact);
            block.findChild<StyledButton *>(u"diseno.archivo"_s)->click();
            QTRY_COMPARE(x.state().screen(), AppScreen::design(key));
        }
    }

    void theLoopPassesEveryFiveMinutesWhileShown()
    {
        Fixture x;
        SidebarDesign block(x.state(), false);
        // Building the block starts nothing; the first pass comes with showing it.
        QCOMPARE(block.passes(), 0);
        block.show();
        QTRY_COMPARE(block.passes(), 1);
        // One second short of the interval nothing may happen; the next second completes 300 and
        // brings the second pass.
        x.f.clock.advance(std::chrono::seconds(299));
        QCOMPARE(block.passes(), 1);
        x.f.clock.advance(std::chrono::seconds(1));
        QTRY_COMPARE(block.passes(), 2);

        // Another product starts a new loop at once.
        const Product other = test::StateFixture::makeProduct(u"Beta"_s);
        // The new product has to be in the store before it can be selected. The change brings a
        // pass without waiting, and the next interval is measured from there.
        x.f.state.store()->setProducts({x.product, other});
        x.state().setSelectedProductID(other.id);
        QTRY_COMPARE(block.passes(), 3);
        x.f.clock.advance(std::chrono::seconds(300));
        QTRY_COMPARE(block.passes(), 4);

        block.hide();
        // Two whole intervals go by while the block is hidden. Events are processed before
        // counting, so that a pass still waiting in the queue would show up.
        x.f.clock.advance(std::chrono::seconds(600));
        QCoreApplication::processEvents();
        QCOMPARE(block.passes(), 4);
    }

    void thePanelBlockListsTheCitingFrames()
    {
        Fixture x(QList<FigmaFileRef>{FigmaFileRef{key, u"Pantallas"_s}, FigmaFileRef{otherKey, u"Web"_s}});
        x.design().setDesign({{key, loaded(fileOf(key, {u"S-7 · Pago"_s, u"Inicio"_s}, x.modified))},
                              {otherKey, loaded(fileOf(otherKey, {u"Pago web S-7"_s}, x.modified))}});
        DesignPanelSection section(x.state(), u"S-7"_s);
        // The code may stand anywhere in a frame's name: at the start in the first file, at the
        // end in the second. "Inicio" lacks it and is left out, so three frames give two tiles.
        QCOMPARE(section.frames().size(), 2);
        const auto tiles = section.findChildren<QAbstractButton *>();
        QCOMPARE(tiles.size(), 2);
        QVERIFY(tiles[1]->toolTip().contains(u"«Pago web S-7» en Web: verlo en grande y comentarlo"_s));
        tiles[1]->click();
        // Both files have a frame "1:1", so the frame ID alone would not show which tile was
        // opened; the screen's file key settles it.
        QTRY_COMPARE(x.state().designFrame(), u"1:1"_s);
        QCOMPARE(x.state().screen(), AppScreen::design(otherKey));
    }

    void thePanelBlockExplainsHowToCite()
    {
        QCOMPARE(DesignPanelSection::emptyText(u"S-7"_s),
                 u"Pon «S-7» en el nombre de un marco de Figma y saldrá aquí."_s);
        QVERIFY(DesignPanelSection::emptyText(QString()).startsWith(u"Cuando la página tenga código"_s));
        Fixture x;
        DesignPanelSection section(x.state(), u"S-9"_s);
        // The product has a file but no frames loaded, so the section is there and explains how to
        // cite its own code.
        QCOMPARE(section.findChild<QLabel *>(u"designEmpty"_s)->text(), DesignPanelSection::emptyText(u"S-9"_s));

        Fixture none(QList<FigmaFileRef>{});
        // Whether the block belongs in the panel depends on the product having Figma files, not on
        // frames that match the code.
        QVERIFY(!DesignPanelSection::isPresent(none.state()));
        DesignPanelSection hidden(none.state(), u"S-7"_s);
        QVERIFY(hidden.isHidden());
    }
};

TAVORN_TEST_MAIN(SidebarDesignTest)
#include "tst_sidebardesign.moc"
