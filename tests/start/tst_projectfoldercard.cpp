/*
 * Puts the folder card on top of a real ProjectState and checks it through child widgets found by
 * object name. Each test builds a store with one selected product, sets state or clicks a button,
 * and compares labels, buttons and stored folders. Showing a card or choosing a folder starts an
 * asynchronous reading of that folder, so a test that has a folder waits for the reading before it
 * relies on the state.
 */
#include "AppearancePictures.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "pm/PMState.h"
#include "start/ProjectFolderCard.h"
#include "start/ProjectState.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

struct CardFixture
{
    test::StateFixture fixture;
    Product product;

    // The repository has to be set before openStore, because the list passed there holds a copy of
    // the product. With nullopt the product has no repository at all.
    explicit CardFixture(const std::optional<QString> &repo = u"ana/tienda"_s)
    {
        product = test::StateFixture::makeProduct(u"Tienda"_s);
        product.githubRepo = repo;
        fixture.openStore({product});
        fixture.state.setSelectedProductID(product.id);
    }
    ProjectState &project() { return fixture.state.project(); }
};

// Aborts the run instead of returning null, so callers can use the result in the same expression
// without a check.
template <typename T> T *child(QWidget &card, const QString &name)
{
    T *found = card.findChild<T *>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

} // namespace

class ProjectFolderCardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picture_data() { test::appearanceRows(); }

    void picture()
    {
        const test::PictureAppearance appearance;
        QWidget page;
        page.setFixedWidth(480);
        auto *column = new QVBoxLayout(&page);

        CardFixture cloning;
        // Only the message is set and no clone runs, which keeps the card in its working state for
        // as long as the picture needs.
        cloning.project().setProjectWorking(u"Bajando ana/tienda de GitHub…"_s);
        column->addWidget(new ProjectFolderCard(cloning.fixture.state, &page));

        CardFixture shown;
        const QString folder = QDir::homePath() + u"/Tavorn/tienda"_s;
        QDir().mkpath(folder);
        shown.fixture.state.pm().setRepoFolder(folder, shown.product.id);
        // The numbers are uncommitted, ahead and behind: 2, 0 and 3 give "2 cambios sin commit"
        // and "3 nuevos en GitHub", and the 0 adds no part to the line.
        shown.project().setProject(ProjectStatus{u"main"_s, 2, 0, 3, {}});
        shown.project().setProjectError(u"No se puede traer sin mezclar: tu rama y la de GitHub han cambiado las "
                                        "dos. Resuélvelo en tu editor."_s);
        auto *card = new ProjectFolderCard(shown.fixture.state, &page);
        column->addWidget(card);
        page.show();
        // Showing the card reads the folder again; set the state it shows back.
        QTRY_VERIFY(shown.project().project() && shown.project().project()->branch.isEmpty());
        // The folder is a plain directory, so its reading ends with an empty branch, which tells
        // it apart from the "main" set earlier. Set any sooner, this state would be overwritten by
        // that reading.
        shown.project().setProject(ProjectStatus{u"main"_s, 2, 0, 3, {}});

        QCOMPARE(child<QLabel>(*card, u"projectStatus"_s)->text(),
                 u"Rama main · 2 cambios sin commit · 3 nuevos en GitHub"_s);
        QCOMPARE(child<QLabel>(*card, u"projectPath"_s)->text(), u"~/Tavorn/tienda"_s);
        // Searched from the page to reach the first card, the one at work: cloning is blocked
        // there but choosing a folder is not.
        QVERIFY(!child<QAbstractButton>(page, u"cloneProject"_s)->isEnabled());
        QVERIFY(child<QAbstractButton>(page, u"chooseFolder"_s)->isEnabled());
        page.resize(480, page.heightForWidth(480));
        QVERIFY(appearance.save(page, u"projectfoldercard"_s));
    }

    void withoutARepositoryOnlyChoosing()
    {
        CardFixture f(std::nullopt);
        ProjectFolderCard card(f.fixture.state);
        // Children of a hidden widget are never visible, so without this the two negative checks
        // would pass for nothing.
        card.show();
        QVERIFY(child<QAbstractButton>(card, u"chooseFolder"_s)->isVisible());
        QVERIFY(!child<QAbstractButton>(card, u"cloneProject"_s)->isVisible());
        QVERIFY(!child<QAbstractButton>(card, u"openFolder"_s)->isVisible());
    }

    void forwardsChoosingAndOpening()
    {
        CardFixture f;
        const QString folder = QDir::homePath() + u"/elegida"_s;
        QDir().mkpath(folder);
        // Starts with a value the card would not pass, so the later comparison with nullopt also
        // proves that the chooser was called.
        std::optional<QString> askedAt = u"nada"_s;
        f.project().setFolderChooser([&](const std::optional<QString> &start) {
            askedAt = start;
            return std::optional<QString>(folder);
        });
        QList<QUrl> opened;
        f.fixture.state.setURLOpener([&](const QUrl &url) { opened.append(url); });
        ProjectFolderCard card(f.fixture.state);
        card.show();

        child<QAbstractButton>(card, u"chooseFolder"_s)->click();
        QCOMPARE(askedAt, std::nullopt);
        QCOMPARE(f.fixture.state.pm().repoFolder(f.product.id), folder);
        QTRY_VERIFY(f.project().project().has_value());
        QVERIFY(child<QAbstractButton>(card, u"openFolder"_s)->isVisible());
        QVERIFY(child<QLabel>(card, u"projectStatus"_s)->isVisible());

        child<QAbstractButton>(card, u"openFolder"_s)->click();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
        // Clears the first reading, so the last wait can only be met by the new one.
        f.project().setProject(std::nullopt);
        child<QAbstractButton>(card, u"changeFolder"_s)->click();
        QCOMPARE(askedAt, folder);
        // The folder chosen again is read again; the test ends once that is done.
        QTRY_VERIFY(f.project().project().has_value());
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::ProjectFolderCardTest)
#include "tst_projectfoldercard.moc"
