// The first-product screen as a person clicks it, at the smallest window the
// app allows and at a large one: each click is sent to the window at the
// button's position, the whole screen shows (both start cards and the
// question whole, every button reachable), and each button does what it
// says against the local backend.
#include "BackendFixture.h"
#include "PaintWait.h"
#include "ScreenFaults.h"
#include "TavornTest.h"
#include "WindowClicks.h"

#include "ai/AIState.h"
#include "app/RootView.h"
#include "app/SheetRequests.h"
#include "start/ProductForm.h"
#include "start/ProductFormModel.h"
#include "start/ProjectState.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"

#include <QLineEdit>

#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

struct FirstProductWindow
{
    explicit FirstProductWindow(QSize size)
    {
        ClaudeCode::Status status;
        status.path = u"/usr/bin/claude"_s;
        status.loggedIn = true;
        f.state->ai().setClaudeStatus(status);
        f.state->setPhase(AppState::Phase::needsProduct);
        root.resize(size);
    }

    [[nodiscard]] bool open()
    {
        root.show();
        QApplication::setActiveWindow(&root);
        return QTest::qWaitForWindowExposed(&root);
    }

    ProductForm *form() const { return root.findChild<ProductForm *>(); }

    StyledButton *button(const QString &name) const
    {
        ProductForm *shown = form();
        return shown ? shown->findChild<StyledButton *>(name) : nullptr;
    }

    std::optional<Product> created()
    {
        const QList<Product> products = f.store().products();
        return products.isEmpty() ? std::nullopt : std::optional(products.first());
    }

    BackendFixture f;
    ThemeApplier theme;
    RootView root{*f.state};
    QTemporaryDir folder;
};

struct FirstProductCase
{
    QString button;
    std::function<void(FirstProductWindow &)> before;
    std::function<bool(FirstProductWindow &)> done;
};

const QHash<QString, FirstProductCase> &cases()
{
    static const QHash<QString, FirstProductCase> table{
        {u"Tengo un producto"_s,
         {u"existingCard"_s,
          {},
          [](FirstProductWindow &w) {
              return w.created() && w.f.state->sheets().connecting() == std::optional<Service>(Service::github);
          }}},
        {u"Tengo una idea"_s,
         {u"ideaCard"_s,
          {},
          [](FirstProductWindow &w) {
              return w.created() && w.created()->name == ProjectState::unnamedIdea
                  && w.f.state->sheets().showingInterview();
          }}},
        {u"¿No está en GitHub? Elige una carpeta"_s,
         {u"folderLink"_s,
          [](FirstProductWindow &w) {
              w.form()->setFolderChooser(
                  [&w](const std::optional<QString> &) { return std::optional<QString>(w.folder.path()); });
          },
          [](FirstProductWindow &w) { return w.created().has_value(); }}},
        {u"Empezar en blanco, escribiendo yo"_s,
         {u"blankLink"_s,
          {},
          [](FirstProductWindow &w) {
              auto *name = w.form()->findChild<QLineEdit *>(u"productName"_s);
              return name && name->isVisible() && name->hasFocus();
          }}},
        {u"Crear"_s,
         {u"createProduct"_s,
          [](FirstProductWindow &w) {
              w.form()->model().chooseBlank();
              w.form()->findChild<QLineEdit *>(u"productName"_s)->setText(u"Mi app"_s);
          },
          [](FirstProductWindow &w) { return w.created() && w.created()->name == u"Mi app"_s; }}},
        {u"Ajustes"_s,
         {u"engineLineSettings"_s, {}, [](FirstProductWindow &w) { return w.f.state->sheets().showingAISettings(); }}},
    };
    return table;
}

} // namespace

class FirstProductClicksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aClickOnEachButtonDoesWhatItSays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QStringList names = cases().keys();
        names.sort();
        // The smallest window the app allows, and a large one.
        for (const QSize size : {QSize(820, 520), QSize(1440, 960)}) {
            for (const QString &name : names)
                QTest::addRow("%s, %dx%d", qPrintable(name), size.width(), size.height()) << name << size;
        }
    }

    void aClickOnEachButtonDoesWhatItSays()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const FirstProductCase &c = cases().value(name);
        FirstProductWindow w(size);
        QVERIFY(w.open());
        QTRY_VERIFY(w.form());
        if (c.before)
            c.before(w);
        StyledButton *button = w.button(c.button);
        QVERIFY2(button, "no such button");
        QTRY_VERIFY(button->isVisible() && button->isEnabled());
        scrollTo(button);
        QTRY_VERIFY(centreShown(button, &w.root));
        QVERIFY(waitForPaint(button)); // as a person sees it: laid out and painted
        const QStringList faults = screenFaults(w.root);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        QVERIFY2(clickAt(button), "the clicked button was deleted inside its own click");
        QTRY_VERIFY(c.done(w));
        // A sheet the button opened shows whole too.
        const QStringList sheetFaults = shownSheetFaults();
        QVERIFY2(sheetFaults.isEmpty(), qPrintable(sheetFaults.join(u'\n')));
    }
};

TAVORN_TEST_MAIN(FirstProductClicksTest)
#include "tst_firstproductclicks_xvfb.moc"
