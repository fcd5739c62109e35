// The start views as a person meets them, through their real widgets: the
// new-product form (its cards, the blank start typed and sent with Return),
// the welcome (its buttons, dots, keys and checkbox) and the welcome the
// root view presents. Registered twice: under Xvfb and offscreen. Pictures
// of every view in both appearances go to the test output.
#include "AppearancePictures.h"
#include "BackendFixture.h"
#include "BlockingWait.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowKeys.h"

#include "ai/AIState.h"
#include "app/LaunchArguments.h"
#include "app/RootView.h"
#include "app/SheetRequests.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "start/ProductForm.h"
#include "start/ProductFormModel.h"
#include "start/WelcomeState.h"
#include "start/WelcomeStep.h"
#include "start/WelcomeView.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/TextSize.h"
#include "ui/style/ThemeApplier.h"
#include "ui/style/WrappedText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

void signedInClaude(AppState &state)
{
    ClaudeCode::Status status;
    status.path = u"/usr/bin/claude"_s;
    status.loggedIn = true;
    state.ai().setClaudeStatus(status);
}

template <typename T = StyledButton> T *child(QWidget &view, const QString &name)
{
    T *found = view.findChild<T *>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

void showWindow(QWidget &view)
{
    view.show();
    QApplication::setActiveWindow(&view);
    if (!QTest::qWaitForWindowExposed(&view))
        qFatal("the window was not shown");
}

QWidget *pageTitled(WelcomeView &view, const QString &title)
{
    for (QLabel *label : view.findChildren<QLabel *>(u"welcomeTitle"_s)) {
        if (label->text() == title)
            return label->parentWidget();
    }
    qFatal("no page %s", qPrintable(title));
}

QString shownTitle(WelcomeView &view)
{
    QString title;
    for (QLabel *label : view.findChildren<QLabel *>(u"welcomeTitle"_s)) {
        if (label->isVisible() && label->parentWidget()->pos() == QPoint(0, 0))
            title = label->text();
    }
    return title;
}

} // namespace

class StartViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formPictures_data() { appearanceRows(); }
    void formPictures()
    {
        const PictureAppearance appearance;
        StateFixture f;
        f.openStore();
        signedInClaude(f.state);
        ProductForm form(f.state, [] {});
        form.resize(656, form.heightForWidth(656) > 0 ? form.heightForWidth(656) : 520);
        form.show();
        QVERIFY(appearance.save(form, u"productform"_s));
        form.model().chooseBlank();
        child<QLineEdit>(form, u"productName"_s)->setText(u"Mi app"_s);
        // Sized for the row it shows now (adjustSize keeps a window within
        // two thirds of a small screen, lower than the form).
        form.layout()->activate();
        form.resize(656, form.heightForWidth(656));
        QVERIFY(appearance.save(form, u"productform-blank"_s));
    }

    // "Tengo una idea" creates the unnamed idea and opens the interview; the
    // blank start is typed and sent with Return; both write their flags.
    void formThroughItsWidgets()
    {
        BackendFixture f;
        ThemeApplier theme;
        signedInClaude(*f.state);
        int closed = 0;
        ProductForm form(*f.state, [&closed] { ++closed; });
        showWindow(form);
        QVERIFY(!child(form, u"createProduct"_s)->isVisible());
        // The introduction is spaced 3 pixels between lines, and all of it shows.
        auto *intro = child<WrappedText>(form, u"formIntro"_s);
        QVERIFY(intro->text().startsWith(u"Soy Tavorn."_s));
        QCOMPARE(intro->lineSpacing(), 3);
        QVERIFY(intro->height() >= intro->heightForWidth(intro->width()));

        QVERIFY(clickWhenReachable(child(form, u"ideaCard"_s)));
        QVERIFY(!child(form, u"ideaCard"_s)->isEnabled()); // creating
        QTRY_COMPARE(closed, 1);
        Product idea = *f.state->selectedProduct();
        QCOMPARE(idea.name, u"Idea sin nombre"_s);
        QCOMPARE(f.defaults.boolean(u"newProduct.started."_s + Uuid::upper(idea.id)), std::optional<bool>(true));
        QVERIFY(f.state->sheets().showingInterview());
        QTRY_VERIFY(child(form, u"ideaCard"_s)->isEnabled());

        QVERIFY(clickWhenReachable(child(form, u"blankLink"_s)));
        QVERIFY(!child(form, u"blankLink"_s)->isVisible());
        auto *name = child<QLineEdit>(form, u"productName"_s);
        QTRY_VERIFY(name->hasFocus());
        QVERIFY(typeInto(name, u"  "_s));
        QVERIFY(!child(form, u"createProduct"_s)->isEnabled());
        QVERIFY(pressOn(name, Qt::Key_Return));
        QCOMPARE(f.store().products().size(), 1);
        QVERIFY(typeInto(name, u"Mi app "_s));
        QVERIFY(child(form, u"createProduct"_s)->isEnabled());
        QVERIFY(pressOn(name, Qt::Key_Return));
        QTRY_COMPARE(closed, 2);
        const Product blank = *f.state->selectedProduct();
        QCOMPARE(blank.name, u"Mi app"_s);
        QCOMPARE(f.defaults.boolean(u"pm.withoutPM."_s + Uuid::upper(blank.id)), std::optional<bool>(true));

        // A refused creation shows its sentence under the form.
        f.backend.faults().failNext(u"POST /rest/v1/products"_s, 409,
                                    QByteArrayLiteral(R"({"code":"23505","message":"duplicate key"})"),
                                    QByteArrayLiteral("application/json"));
        QVERIFY(clickWhenReachable(child(form, u"createProduct"_s)));
        auto *error = child<QLabel>(form, u"productError"_s);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), u"Esa dirección ya está cogida. Prueba otra."_s);
        QCOMPARE(name->text(), u"  Mi app "_s);

        QVERIFY(clickWhenReachable(child(form, u"cancel"_s)));
        QCOMPARE(closed, 3);
    }

    void welcomeOpensOnTheAskedPage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("testBuild");
        QTest::addColumn<int>("index");
        const QString welcome = u"--bienvenida"_s;
        QTest::newRow("none") << QStringList{u"tavorn"_s} << true << 0;
        QTest::newRow("2") << QStringList{u"tavorn"_s, welcome, u"2"_s} << true << 1;
        QTest::newRow("+3") << QStringList{u"tavorn"_s, welcome, u"+3"_s} << true << 2;
        QTest::newRow("9") << QStringList{u"tavorn"_s, welcome, u"9"_s} << true << 3;
        QTest::newRow("huge") << QStringList{u"tavorn"_s, welcome, u"99999999999999999999"_s} << true << 3;
        QTest::newRow("0") << QStringList{u"tavorn"_s, welcome, u"0"_s} << true << 0;
        QTest::newRow("negative") << QStringList{u"tavorn"_s, welcome, u"-99999999999999999999"_s} << true << 0;
        QTest::newRow("a word") << QStringList{u"tavorn"_s, welcome, u"dos"_s} << true << 0;
        QTest::newRow("a space") << QStringList{u"tavorn"_s, welcome, u" 2"_s} << true << 0;
        QTest::newRow("nothing after") << QStringList{u"tavorn"_s, welcome} << true << 0;
        QTest::newRow("release build") << QStringList{u"tavorn"_s, welcome, u"3"_s} << false << 0;
    }

    void welcomeOpensOnTheAskedPage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, testBuild);
        QFETCH(int, index);
        QCOMPARE(WelcomeStep::initialIndex(LaunchArguments::welcomeStep(arguments, testBuild), 4), index);
    }

    void welcomePictures_data() { appearanceRows(); }
    void welcomePictures()
    {
        const PictureAppearance appearance;
        StateFixture f;
        for (int page = 0; page < int(WelcomeStep::all().size()); ++page) {
            WelcomeView view(f.state, page);
            view.show();
            QVERIFY(appearance.save(view, u"welcome-%1"_s.arg(page + 1)));
        }
    }

    // At the largest text size the view grows instead of cutting a page: the
    // lowest text of every page ends above the footer.
    void welcomeFitsTheLargestTextSize()
    {
        StateFixture f;
        UserDefaults::standard().setValue(TextSize::key(), TextSize(TextSize::extraLarge).rawValue());
        const auto restore = qScopeGuard([] { UserDefaults::standard().remove(TextSize::key()); });
        for (int page = 0; page < int(WelcomeStep::all().size()); ++page) {
            WelcomeView view(f.state, page);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            const QCheckBox *hide = view.findChild<QCheckBox *>(u"hideWelcome"_s);
            const int footerTop = hide->parentWidget()->mapTo(&view, QPoint(0, 0)).y();
            int lowest = 0;
            for (const QLabel *label : view.findChildren<QLabel *>())
                if (label->isVisibleTo(&view) && !hide->parentWidget()->isAncestorOf(label))
                    lowest = std::max(lowest, label->mapTo(&view, QPoint(0, label->height())).y());
            QVERIFY2(lowest <= footerTop, qPrintable(u"page %1: %2 > %3"_s.arg(page + 1).arg(lowest).arg(footerTop)));
        }
        QCOMPARE(WelcomeView(f.state, 0).width(), 560);
    }

    // The footer's buttons and keys on the first, a middle and the last page;
    // the dots jump; the checkbox writes the user's flag at once.
    void welcomeThroughItsWidgets()
    {
        BackendFixture f;
        ThemeApplier theme;
        f.state->welcome().setShowingWelcome(true);
        f.state->welcome().setWelcomeHidden(true);
        WelcomeView view(*f.state);
        showWindow(view);
        auto *back = child(view, u"welcomeBack"_s);
        auto *forward = child(view, u"welcomeForward"_s);
        auto *hidden = child<QCheckBox>(view, u"hideWelcome"_s);
        QVERIFY(hidden->isChecked()); // what is stored
        QCOMPARE(back->text(), u"Saltar"_s);
        QCOMPARE(forward->text(), u"Siguiente"_s);

        QVERIFY(pressOn(&view, Qt::Key_Return));
        QCOMPARE(view.step(), 1);
        QTRY_VERIFY(!view.isAnimating());
        QCOMPARE(shownTitle(view), u"Escribe lo que vas a construir"_s);
        QCOMPARE(back->text(), u"Atrás"_s);
        QVERIFY(pressOn(&view, Qt::Key_Escape)); // only the first page closes with it
        QVERIFY(f.state->welcome().showingWelcome());
        QVERIFY(clickWhenReachable(back));
        QCOMPARE(view.step(), 0);
        // Going back, too, the new page comes in from the trailing edge.
        QVERIFY(view.isAnimating());
        QVERIFY(pageTitled(view, u"Soy Tavorn, tu PM"_s)->pos().x() > 0);

        QVERIFY(clickWhenReachable(child<QWidget>(view, u"dot4"_s)));
        QCOMPARE(view.step(), 3);
        QCOMPARE(forward->text(), u"Empezar"_s);
        QVERIFY(clickWhenReachable(child<QWidget>(view, u"dot4"_s)));
        QCOMPARE(view.step(), 3);
        QTRY_VERIFY(!view.isAnimating());
        QCOMPARE(shownTitle(view), u"Siempre a mano, también para tus agentes"_s);

        QVERIFY(clickWhenReachable(hidden));
        QVERIFY(!f.state->welcome().welcomeHidden());
        QVERIFY(pressOn(&view, Qt::Key_Return));
        QVERIFY(!f.state->welcome().showingWelcome());
        QVERIFY(f.state->welcome().welcomePreviewClosed());

        f.state->welcome().setShowingWelcome(true);
        WelcomeView first(*f.state);
        showWindow(first);
        QVERIFY(pressOn(&first, Qt::Key_Escape));
        QVERIFY(!f.state->welcome().showingWelcome());
    }

    // The welcome start-up decides covers the first-product card, and closes
    // with "Saltar".
    void theRootViewPresentsTheWelcome()
    {
        BackendFixture f;
        ThemeApplier theme;
        RootView root(*f.state);
        root.resize(900, 700);
        showWindow(root);
        f.state->setPhase(AppState::Phase::needsProduct);
        QVERIFY(!root.welcome()->dialog());
        f.state->welcome().setShowingWelcome(true);
        QTRY_VERIFY(root.welcome()->dialog());
        auto *view = root.welcome()->dialog()->findChild<WelcomeView *>();
        QVERIFY(view);
        QCOMPARE(view->step(), 0);
        QVERIFY(clickWhenReachable(child(*view, u"welcomeBack"_s)));
        QVERIFY(!f.state->welcome().showingWelcome());
        QTRY_VERIFY(!root.welcome()->dialog());
    }
};

TAVORN_TEST_MAIN(StartViewsTest)
#include "tst_startviews_xvfb.moc"
