// The board of phases as a person filters it: typing into the search box,
// clearing it, and choosing areas in the area menu with the mouse and the
// keyboard. Registered twice: under Xvfb (the X11 platform, its key
// bindings and its repaints) and offscreen. Pictures go to the test output.
#include "PaintWait.h"
#include "PhaseBoardFixture.h"
#include "TavornTest.h"
#include "WindowKeys.h"

#include "tasks/BoardView.h"
#include "tasks/PhaseBoardHeader.h"
#include "tasks/PhaseBoardView.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

struct BoardSession
{
    BoardSession()
    {
        x.add(u"Login con Apple"_s, PageStatus::design, 7, u"Cuenta"_s);
        x.add(u"Pago con tarjeta"_s, PageStatus::build, 12, u"Pagos"_s);
        x.add(u"Exportar"_s, PageStatus::research, std::nullopt, u"pagos"_s);
        x.add(u"Color del botón"_s, PageStatus::concept_, 3);
    }

    [[nodiscard]] bool open()
    {
        screen = std::make_unique<BoardView>(x.f.state);
        screen->resize(1400, 600);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        return QTest::qWaitForWindowExposed(screen.get());
    }

    PhaseBoardHeader *header() const { return qobject_cast<PhaseBoardView *>(screen->board())->header(); }
    QString count() const { return header()->count()->text(); }

    // What has the keyboard focus now, as the desktop delivers keys to it.
    static void type(const QString &text) { QVERIFY(typeInto(QApplication::focusWidget(), text)); }
    static void press(QWidget *to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QVERIFY(pressOn(to, key, modifiers));
    }

    // The area menu, opened by a click on its button.
    QMenu *openAreaMenu() const
    {
        if (!clickWhenReachable(header()->areaButton()))
            return nullptr;
        QMenu *menu = header()->areaMenu();
        if (!menu || !QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return nullptr;
        return menu;
    }

    void picture(const QString &name) const
    {
        QVERIFY(waitForPaint(screen.get()));
        QVERIFY(screen->grab().save(QDir(outputDir()).filePath(name + u".png"_s)));
    }

    ThemeApplier theme;
    PhaseBoardFixture x;
    std::unique_ptr<BoardView> screen;
};

QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class PhaseBoardSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Typing filters at every key; blanks alone filter nothing but bring
    // the clear button, which empties the field.
    void theSearchBoxFiltersAsTyped()
    {
        BoardSession s;
        QVERIFY(s.open());
        QLineEdit *field = s.header()->searchField();
        QVERIFY(clickWhenReachable(field));
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QVERIFY(!s.header()->clearButton()->isVisible());
        BoardSession::type(u"s-"_s);
        QCOMPARE(s.count(), u"3 specs"_s);
        BoardSession::type(u"7"_s);
        QCOMPARE(s.count(), u"1 spec"_s);
        QVERIFY(s.header()->clearButton()->isVisible());
        s.picture(u"phaseboardsession-search"_s);

        BoardSession::press(field, Qt::Key_A, Qt::ControlModifier);
        BoardSession::type(u"   "_s);
        QCOMPARE(field->text(), u"   "_s);
        QCOMPARE(s.count(), u"4 specs"_s);
        QVERIFY(s.header()->clearButton()->isVisible());
        QVERIFY(clickWhenReachable(s.header()->clearButton()));
        QCOMPARE(field->text(), QString());
        QVERIFY(!s.header()->clearButton()->isVisible());

        BoardSession::type(u"zzz"_s);
        QCOMPARE(s.count(), u"0 specs"_s);
    }

    // An area chosen with the mouse shows in the button and narrows the
    // board to exactly that area; "Sin área", reached with the keyboard,
    // and "Todas las áreas" follow.
    void theAreaMenuNarrowsTheBoard()
    {
        BoardSession s;
        QVERIFY(s.open());
        auto *label = s.header()->findChild<QLabel *>(u"areaMenuLabel"_s);
        auto *dot = s.header()->findChild<QWidget *>(u"areaMenuDot"_s);
        QCOMPARE(label->text(), u"Todas las áreas"_s);
        QVERIFY(!dot->isVisible());

        QMenu *menu = s.openAreaMenu();
        QVERIFY(menu);
        QAction *pagos = entry(menu, u"Pagos"_s);
        QVERIFY(pagos);
        QVERIFY(clickAt(menu, 1, menu->actionGeometry(pagos).center()));
        QTRY_COMPARE(label->text(), u"Pagos"_s);
        QCOMPARE(s.count(), u"1 spec"_s);
        QCOMPARE(s.header()->filter().areaFilter, u"Pagos"_s);
        QVERIFY(dot->isVisible());
        s.picture(u"phaseboardsession-area"_s);

        menu = s.openAreaMenu();
        QVERIFY(menu);
        // The last entry is "Sin área".
        BoardSession::press(menu, Qt::Key_Up);
        BoardSession::press(menu, Qt::Key_Return);
        QTRY_COMPARE(label->text(), u"Sin área"_s);
        QCOMPARE(s.count(), u"1 spec"_s);
        QVERIFY(!dot->isVisible());

        menu = s.openAreaMenu();
        QVERIFY(menu);
        QVERIFY(clickAt(menu, 1, menu->actionGeometry(entry(menu, u"Todas las áreas"_s)).center()));
        QTRY_COMPARE(label->text(), u"Todas las áreas"_s);
        QCOMPARE(s.count(), u"4 specs"_s);
        QVERIFY(!dot->isVisible());
    }
};

TAVORN_TEST_MAIN(PhaseBoardSessionTest)

#include "tst_phaseboardsession_xvfb.moc"
