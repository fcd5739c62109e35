/*
 * Checks how a new product gets its name, its slug and its first step, from the naming rules up to
 * the form's model. The tests that create or rename run against a local backend and compare its
 * requests and rows with the app's store, while the one on what each start opens needs just the
 * state. Creation runs from ProductFormModel::create through the backend to the selected product,
 * and then the chosen start sets a flag or asks for a sheet. Failures are armed on the backend
 * just before the call they are meant for, so the order of those lines is part of each test.
 */
#include "BackendFixture.h"
#include "BlockingWait.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "ai/AIState.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "start/ProductFormModel.h"

#include "app/SheetRequests.h"
#include "start/ProductStart.h"
#include "start/ProjectState.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using test::BackendFixture;
using test::blockingWait;
using test::StateFixture;

// For the failure given as raw bytes, which has to say itself that it is JSON.
const QByteArray jsonType = QByteArrayLiteral("application/json");

// The slug a product has in the backend, read back from its row.
QString backendSlug(BackendFixture &f, const QUuid &productID)
{
    // Asks the backend and not the store, so a rename that changed just the local copy would be
    // seen. No row gives an empty slug.
    const QJsonArray rows
        = blockingWait(f.state->client()->select(u"products"_s, {{u"id"_s, u"eq."_s + Uuid::lower(productID)}}));
    return rows.isEmpty() ? QString() : rows.first().toObject().value(u"slug"_s).toString();
}

// Sets the status directly, without running any claude. What matters to these tests is loggedIn,
// which decides whether an idea opens the interview or the AI settings.
void setClaude(AppState &state, bool loggedIn)
{
    ClaudeCode::Status status;
    status.path = u"/usr/bin/claude"_s;
    status.loggedIn = loggedIn;
    state.ai().setClaudeStatus(status);
}

} // namespace

class NewProductTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void provisionalSlug_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix"); // what comes before the 6-digit tail
        QTest::newRow("plain") << u"Mi app"_s << u"mi-app-"_s;
        QTest::newRow("accents") << u"Cañón Ático"_s << u"canon-atico-"_s;
        // The name's part is cut to 30 characters: una-aplicacion-para-organizarn is exactly 30,
        // and the dash after it joins the tail.
        QTest::newRow("cut to 30") << u"Una aplicación para organizarnos cenas"_s
                                   << u"una-aplicacion-para-organizarn-"_s;
        // The letters and digits are 29 characters and the space becomes the 30th as a dash. The
        // cut keeps it, so with the joining dash there are two in a row.
        QTest::newRow("cut ends on a dash")
            << u"abcdefghijklmnopqrstuvwxyz012 segunda"_s << u"abcdefghijklmnopqrstuvwxyz012--"_s;
        QTest::newRow("three characters") << u"Eco"_s << u"eco-"_s;
        // Under three characters the name gives way to producto; Eco, with three, is the shortest
        // here that stays.
        QTest::newRow("two characters") << u"Yo"_s << u"producto-"_s;
        QTest::newRow("one letter") << u"X"_s << u"producto-"_s;
        QTest::newRow("only punctuation") << u"¡¿!?"_s << u"producto-"_s;
        QTest::newRow("empty") << QString() << u"producto-"_s;
    }

    void provisionalSlug()
    {
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        const QString slug = ProjectState::provisionalSlug(name);
        QVERIFY2(slug.startsWith(prefix), qPrintable(slug));
        // The pattern is anchored at both ends, so after the prefix there must be six lower-case
        // hex digits and nothing else. A cut one character too long fails here even though the
        // prefix matches.
        QVERIFY2(QRegularExpression(u"^[0-9a-f]{6}$"_s).match(slug.mid(prefix.size())).hasMatch(), qPrintable(slug));
        QVERIFY(ProjectState::provisionalSlug(name) != slug); // a fresh tail every time
    }

    void provisionalNamesAreExact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("provisional");
        QTest::newRow("idea") << u"Idea sin nombre"_s << true;
        QTest::newRow("product") << u"Producto sin nombre"_s << true;
        QTest::newRow("letter case") << u"idea sin nombre"_s << false;
        QTest::newRow("trailing space") << u"Producto sin nombre "_s << false;
        QTest::newRow("named") << u"Tienda"_s << false;
    }

    void provisionalNamesAreExact()
    {
        QFETCH(QString, name);
        QFETCH(bool, provisional);
        // Nothing but the name is given to the product, and it must match to the letter: another
        // case or a space at the end already makes it a name someone chose.
        QCOMPARE(ProjectState::isProvisionalName(StateFixture::makeProduct(name)), provisional);
    }

    // The backend row changes first, then the store; a refused update
    // changes nothing here and reaches the caller.
    void renamingAProvisionalProduct()
    {
        BackendFixture f;
        blockingWait(f.state->createProduct(ProjectState::unnamedIdea, u"idea-sin-nombre-abc123"_s, QString()));
        // Kept as a witness: comparing it later shows that the rename touched the one product it
        // was given. Taking first and last relies on the store keeping the order of creation.
        const Product other = f.store().products().first();
        blockingWait(f.state->createProduct(ProjectState::unnamedProduct, u"producto-sin-nombre-abc123"_s, QString()));
        const QUuid id = f.store().products().last().id;

        blockingWait(f.state->project().renameProvisional(id, u"Cumbre alta"_s));
        const Product renamed = f.store().products().last();
        QCOMPARE(renamed.name, u"Cumbre alta"_s);
        QVERIFY2(QRegularExpression(u"^cumbre-alta-[0-9a-f]{6}$"_s).match(renamed.slug).hasMatch(),
                 qPrintable(renamed.slug));
        // The slug ends in a tail that can't be foreseen, so the row is compared with what the
        // store holds and not with a fixed text.
        QCOMPARE(backendSlug(f, id), renamed.slug);
        QCOMPARE(f.store().products().first(), other);

        // Only the next PATCH fails, so it must be armed after the good rename and right before
        // the refused one.
        f.backend.faults().failNext(u"PATCH /rest/v1/products"_s, 500, QJsonObject{{u"message"_s, u"roto"_s}});
        QVERIFY(!test::failureOf(f.state->project().renameProvisional(id, u"Duna"_s)).first.isEmpty());
        QCOMPARE(f.store().products().last(), renamed);

        // No such product: nothing is sent.
        const qsizetype patches = f.requests(u"PATCH"_s, u"/rest/v1/products"_s);
        // A random id matches no product. The call has to end without an error, and the count of
        // requests must stay as it was just before.
        blockingWait(f.state->project().renameProvisional(QUuid::createUuid(), u"Duna"_s));
        QCOMPARE(f.requests(u"PATCH"_s, u"/rest/v1/products"_s), patches);
    }

    void beginSetsEachStartGoing()
    {
        StateFixture f;
        const Product product = f.openWithProduct(ProjectState::unnamedIdea);
        // The settings keys end in the product's id in upper case, while the backend is asked with
        // the lower-case form.
        const QString upper = Uuid::upper(product.id);

        // Goes first because the check that the started flag is absent would fail once an idea has
        // begun for the same product.
        f.state.project().begin(ProductStart::blank, product);
        QCOMPARE(f.defaults.boolean(u"pm.withoutPM."_s + upper), std::optional<bool>(true));
        QVERIFY(!f.defaults.contains(u"newProduct.started."_s + upper));

        // Claude Code not signed in: the AI settings, and the flag either way.
        setClaude(f.state, false);
        f.state.project().begin(ProductStart::idea, product);
        QCOMPARE(f.defaults.boolean(u"newProduct.started."_s + upper), std::optional<bool>(true));
        QVERIFY(f.state.sheets().showingAISettings() && !f.state.sheets().showingInterview());
        // Closed by hand, so that the next check shows the second start didn't open the settings
        // again.
        f.state.sheets().setShowingAISettings(false);
        setClaude(f.state, true);
        f.state.project().begin(ProductStart::idea, product);
        QVERIFY(f.state.sheets().showingInterview() && !f.state.sheets().showingAISettings());

        // No repository yet: the GitHub sheet asks for one, and linking it
        // documents the product.
        f.state.project().begin(ProductStart::existing, product);
        QCOMPARE(f.state.sheets().connecting(), std::optional<Service>(Service::github));
        QVERIFY(f.state.pm().pmDocumentAfterGitHub());
    }

    void eachStartCreatesItsProduct_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slugPrefix");
        QTest::addColumn<QString>("flag");
        QTest::newRow("idea") << int(ProductStart::idea) << QString() << u"Idea sin nombre"_s << u"idea-sin-nombre-"_s
                              << u"newProduct.started."_s;
        // The spaces and the tab around the typed name are dropped before the name and the slug
        // are made from it.
        QTest::newRow("blank") << int(ProductStart::blank) << u" \tMi app  "_s << u"Mi app"_s << u"mi-app-"_s
                               << u"pm.withoutPM."_s;
        // An existing product leaves no flag to look for; the empty text makes the test skip that
        // check.
        QTest::newRow("existing") << int(ProductStart::existing) << QString() << u"Producto sin nombre"_s
                                  << u"producto-sin-nombre-"_s << QString();
    }

    void eachStartCreatesItsProduct()
    {
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, slugPrefix);
        QFETCH(QString, flag);
        BackendFixture f;
        // Signed in, so the idea row reaches the interview; signed out it would get the AI
        // settings instead.
        setClaude(*f.state, true);
        int done = 0;
        ProductFormModel model(*f.state, [&done] { ++done; });
        model.setName(typed);
        blockingWait(model.create(ProductStart::Value(start)));
        QCOMPARE(done, 1);
        QVERIFY(!model.saving() && !model.error());
        const Product product = *f.state->selectedProduct();
        QCOMPARE(product.name, name);
        // The length is checked too: mi-app- has 7 characters, so the whole slug must have 13.
        QVERIFY2(product.slug.startsWith(slugPrefix) && product.slug.size() == slugPrefix.size() + 6,
                 qPrintable(product.slug));
        QCOMPARE(product.icon, QString());
        if (!flag.isEmpty())
            QCOMPARE(f.defaults.boolean(flag + Uuid::upper(product.id)), std::optional<bool>(true));
        QCOMPARE(f.state->sheets().showingInterview(), start == ProductStart::idea);
    }

    // A second click while a creation runs is dropped; a failure shows the
    // backend's sentence and keeps the form as it was.
    void oneCreationAtATimeAndItsErrors()
    {
        BackendFixture f;
        int done = 0;
        ProductFormModel model(*f.state, [&done] { ++done; });
        model.chooseBlank();
        model.setName(u"   "_s);
        // A name of just spaces counts as empty. create() is called all the same, to show that it
        // refuses by itself and doesn't rely on a disabled button.
        QVERIFY(!model.canCreateBlank());
        blockingWait(model.create(ProductStart::blank));
        QCOMPARE(f.requests(u"POST"_s, u"/rest/v1/products"_s), 0);

        // Holding the answer keeps the first creation under way, so the second call surely comes
        // in the middle of it.
        f.backend.hold(u"POST /rest/v1/products"_s);
        auto first = model.create(ProductStart::idea);
        QVERIFY(model.saving());
        // Has to end while the backend is still held: if it sent a request of its own, this wait
        // would have no answer to end on.
        blockingWait(model.create(ProductStart::existing));
        f.backend.release();
        blockingWait(std::move(first));
        QCOMPARE(f.store().products().size(), 1);
        QCOMPARE(done, 1);

        // 23505 is PostgreSQL's code for a duplicate key. The form must turn it into its own
        // sentence and not show the raw message.
        f.backend.faults().failNext(u"POST /rest/v1/products"_s, 409,
                                    QByteArrayLiteral(R"({"code":"23505","message":"duplicate key"})"), jsonType);
        model.setName(u"Mi app"_s);
        blockingWait(model.create(ProductStart::blank));
        QCOMPARE(model.error(), std::optional<QString>(u"Esa dirección ya está cogida. Prueba otra."_s));
        QVERIFY(!model.saving());
        QCOMPARE(model.name(), u"Mi app"_s);
        QCOMPARE(done, 1);

        // Unlike failNext this lasts until clear(), so the retry further down works only once the
        // faults are gone.
        f.backend.faults().dropAlways(u"POST /rest/v1/products"_s);
        blockingWait(model.create(ProductStart::blank));
        QCOMPARE(model.error(), std::optional<QString>(u"Crear un producto necesita conexión a internet."_s));
        f.backend.faults().clear();
        blockingWait(model.create(ProductStart::blank));
        // A creation that works also takes away the error of the one before, and done goes from 1
        // to 2 with no count for the failures.
        QVERIFY(!model.error());
        QCOMPARE(done, 2);
    }

    // Closing the sheet deletes the form with its model: the product is set
    // going all the same.
    void theStartFollowsAFormClosedByOnDone()
    {
        BackendFixture f;
        ProductFormModel *form = nullptr;
        // The callback deletes the model while its own create() is still running, so what follows
        // the callback there can't use the model's members. The pointer is declared first because
        // the lambda needs it by reference.
        form = new ProductFormModel(*f.state, [&form] {
            delete form;
            form = nullptr;
        });
        form->setName(u"Cerrado"_s);
        blockingWait(form->create(ProductStart::blank));
        QVERIFY(!form);
        const Product product = *f.state->selectedProduct();
        QCOMPARE(product.name, u"Cerrado"_s);
        QCOMPARE(f.defaults.boolean(u"pm.withoutPM."_s + Uuid::upper(product.id)), std::optional<bool>(true));
    }

    // From a folder: named after it once created, its code folder remembered;
    // a refused rename keeps the provisional name and still goes on.
    void creatingFromAFolder()
    {
        QCOMPARE(ProductFormModel::folderName(u"/home/ana/código/tienda/"_s), u"tienda"_s);
        BackendFixture f;
        ProductFormModel model(*f.state, {});
        blockingWait(model.createFromFolder(u"/home/ana/tienda"_s));
        const QUuid first = f.state->selectedProductID().value();
        // The rename may end after the creation's wait has returned, so the name is waited for.
        QTRY_COMPARE(f.state->selectedProduct()->name, u"tienda"_s);
        QCOMPARE(f.state->pm().repoFolder(first), std::optional<QString>(u"/home/ana/tienda"_s));
        // The folder already says where the code is, so GitHub's sheet isn't asked for, as it is
        // when an existing product starts without one.
        QVERIFY(!f.state->sheets().connecting());

        // Fails the rename and not the creation, which is a POST.
        f.backend.faults().failNext(u"PATCH /rest/v1/products"_s, 500, QJsonObject{{u"message"_s, u"roto"_s}});
        blockingWait(model.createFromFolder(u"/home/ana/otra"_s));
        const QUuid second = f.state->selectedProductID().value();
        // The provisional name is there from the start, so seeing it proves nothing alone. Waiting
        // for the folder first shows that the work went on after the creation.
        QTRY_VERIFY(f.state->pm().repoFolder(second).has_value());
        QCOMPARE(f.state->selectedProduct()->name, ProjectState::unnamedProduct);
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::NewProductTest)
#include "tst_newproduct.moc"
