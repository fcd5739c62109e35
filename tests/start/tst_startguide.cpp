#include "AppearancePictures.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "start/ProjectState.h"
#include "start/StartGuide.h"
#include "start/StartGuideModel.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"

#include "app/SheetRequests.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using test::StateFixture;

QList<bool> doneMarks(const StartGuideModel &model)
{
    QList<bool> marks;
    for (const auto &step : model.steps)
        marks.append(step.done);
    return marks;
}

} // namespace

class StartGuideTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsFollowThePagesAndTheLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QList<bool>>("done"); // idea, github, publish, figma
        QTest::newRow("nothing") << QString() << QList<bool>{true, false, false, false};
        QTest::newRow("repository") << u"github"_s << QList<bool>{true, true, false, false};
        QTest::newRow("google play alone") << u"googleplay"_s << QList<bool>{true, false, true, false};
        QTest::newRow("vercel") << u"vercel"_s << QList<bool>{true, false, true, false};
        QTest::newRow("supabase is not publishing") << u"supabase"_s << QList<bool>{true, false, false, false};
        QTest::newRow("a figma file") << u"figma"_s << QList<bool>{true, false, false, true};
    }

    void stepsFollowThePagesAndTheLinks()
    {
        QFETCH(QString, link);
        QFETCH(QList<bool>, done);
        StateFixture f;
        Product product = f.openWithProduct();
        f.addPage(product.id, PageKind::doc, u"Notas"_s);
        if (link == u"github"_s)
            product.githubRepo = u"ana/tienda"_s;
        else if (link == u"googleplay"_s)
            product.playPackage = u"es.ana.tienda"_s;
        else if (link == u"vercel"_s)
            product.vercelProjectID = u"prj_1"_s;
        else if (link == u"supabase"_s)
            product.supabaseProjectRef = u"abcdefghijklmnopqrst"_s;
        else if (link == u"figma"_s)
            product.figmaFiles = {FigmaFileRef{u"k1"_s, u"Pantallas"_s}};
        f.state.store()->setProducts({product});
        const StartGuideModel model = StartGuideModel::of(f.state, product.id);
        QCOMPARE(doneMarks(model), done);
        QVERIFY(model.isVisible);
    }

    // Hidden per product, read from pieces that may be empty; a guide with
    // every step done shows nothing either way.
    void hidingAndVisibility()
    {
        StateFixture f;
        Product alfa = f.openWithProduct(u"Alfa"_s);
        const Product beta = StateFixture::makeProduct(u"Beta"_s);
        const Product gamma = StateFixture::makeProduct(u"Gamma"_s);
        f.state.store()->setProducts({alfa, beta, gamma});
        StartGuideModel::hide(f.defaults, alfa.id);
        QVERIFY(!StartGuideModel::of(f.state, alfa.id).isVisible);
        QVERIFY(StartGuideModel::of(f.state, beta.id).isVisible);
        StartGuideModel::hide(f.defaults, beta.id);
        QCOMPARE(f.defaults.string(u"startGuideHidden"_s),
                 std::optional<QString>(Uuid::upper(alfa.id) + u',' + Uuid::upper(beta.id)));

        f.defaults.setValue(u"startGuideHidden"_s, u",,"_s + Uuid::upper(gamma.id) + u",,"_s);
        QVERIFY(StartGuideModel::isHidden(f.defaults, gamma.id));
        QVERIFY(!StartGuideModel::isHidden(f.defaults, alfa.id));

        f.addPage(alfa.id, PageKind::doc, u"Notas"_s);
        alfa.githubRepo = u"ana/alfa"_s;
        alfa.expoAppID = u"expo-1"_s;
        alfa.figmaFiles = {FigmaFileRef{u"k1"_s, u"Pantallas"_s}};
        f.state.store()->setProducts({alfa, beta, gamma});
        const StartGuideModel allDone = StartGuideModel::of(f.state, alfa.id);
        QCOMPARE(allDone.doneCount(), 4);
        QVERIFY(!allDone.isVisible);
    }

    void buttonsLeadWhereEachStepIsDone()
    {
        StateFixture f;
        const Product product = f.openWithProduct();
        StartGuideModel::run(f.state, u"github"_s);
        QCOMPARE(f.state.sheets().connecting(), std::optional<Service>(Service::github));
        StartGuideModel::run(f.state, u"figma"_s);
        QCOMPARE(f.state.sheets().connecting(), std::optional<Service>(Service::figma));
        StartGuideModel::run(f.state, u"publish"_s);
        QCOMPARE(f.state.screen(), AppScreen::connect());
        StartGuideModel::run(f.state, u"idea"_s);
        QCOMPARE(f.state.pages().size(), 1);
        const PageSummary idea = f.state.pages().first();
        QCOMPARE(idea.kind, PageKind::spec);
        QCOMPARE(idea.status, PageStatus::research);
        QCOMPARE(f.state.selectedPageID(), std::optional<QUuid>(idea.id));
    }

    // Linking a repository ticks its step off in the card on screen; "Ocultar"
    // folds the card away.
    void theCardFollowsTheProduct()
    {
        StateFixture f;
        ThemeApplier theme;
        Product product = f.openWithProduct();
        f.addPage(product.id, PageKind::doc, u"Notas"_s);
        StartGuide guide(f.state, product.id);
        guide.resize(640, 400);
        guide.show();
        const auto progress = [&guide] { return guide.findChild<QLabel *>(u"guideProgress"_s)->text(); };
        QCOMPARE(progress(), u"1 de 4"_s);
        QVERIFY(guide.findChild<StyledButton *>(u"go-github"_s));
        product.githubRepo = u"ana/alfa"_s;
        f.state.store()->setProducts({product});
        QTRY_COMPARE(progress(), u"2 de 4"_s);
        QTRY_VERIFY(!guide.findChild<StyledButton *>(u"go-github"_s));
        const int fullHeight = guide.height();
        QTest::mouseClick(guide.findChild<StyledButton *>(u"hideGuide"_s), Qt::LeftButton);
        QVERIFY(StartGuideModel::isHidden(f.defaults, product.id));
        // It folds up, then goes.
        QTRY_VERIFY(guide.height() < fullHeight);
        QTRY_VERIFY(!guide.isVisible());
    }

    void picture_data() { test::appearanceRows(); }
    void picture()
    {
        const test::PictureAppearance appearance;
        StateFixture f;
        Product product = f.openWithProduct();
        f.addPage(product.id, PageKind::doc, u"Notas"_s);
        product.githubRepo = u"ana/alfa"_s;
        f.state.store()->setProducts({product});
        StartGuide guide(f.state, product.id);
        guide.resize(640, guide.sizeHint().height());
        guide.show();
        QVERIFY(appearance.save(guide, u"startguide"_s));
    }

    void startsAsNewProduct_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("repository");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("launched");
        QTest::addColumn<bool>("startsAsNew");
        QTest::newRow("nothing") << false << false << false << false << true;
        QTest::newRow("the flag wins") << true << true << true << true << true;
        QTest::newRow("repository") << false << true << false << false << false;
        QTest::newRow("code folder") << false << false << true << false << false;
        QTest::newRow("launched spec") << false << false << false << true << false;
    }

    void startsAsNewProduct()
    {
        QFETCH(bool, flag);
        QFETCH(bool, repository);
        QFETCH(bool, folder);
        QFETCH(bool, launched);
        QFETCH(bool, startsAsNew);
        StateFixture f;
        Product product = f.openWithProduct();
        if (repository)
            product.githubRepo = u"ana/alfa"_s;
        f.state.store()->setProducts({product});
        if (flag)
            f.defaults.setValue(ProjectState::startedKey(product.id), true);
        if (folder)
            f.state.pm().setRepoFolder(f.settingsDir.path(), product.id);
        LocalPage spec = f.addPage(product.id, PageKind::spec, u"Registro"_s);
        spec.status = launched ? PageStatus::launched : PageStatus::build;
        f.state.store()->put(spec);
        QCOMPARE(f.state.project().startsAsNewProduct(product), startsAsNew);
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::StartGuideTest)
#include "tst_startguide.moc"
