/*
 * Exercises saving and deleting a product, both directly through ProductSettingsModel and through
 * the sheet that wraps it. Each test starts from a fresh BackendFixture holding one product,
 * builds a model or a sheet from it, and then looks at the request log, the store or the model's
 * own state. Faults and holds are set before a save starts, so that its requests meet them. The
 * model's save() returns a running task, which blockingWait has to finish before results are read.
 */
#include "TavornTest.h"

#include "Accessibility.h"
#include "BackendFixture.h"
#include "start/ProductForm.h"
#include "ui/product/ProductLogoField.h"
#include "ui/product/ProductSettingsModel.h"
#include "ui/product/ProductSettingsSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;
using test::BackendFixture;
using test::blockingWait;

namespace {

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

// "Guardar" writes the name and emoji first and the logo second, each only
// when changed, and is done only when every write succeeded.
class ProductSettingsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackendFixture> f;
    // Taken from the store once, in init(). Tests look up f->store() again to see what a save has
    // stored.
    Product product;

    // Saves, checking that the model is busy meanwhile; true when done.
    bool save(ProductSettingsModel &model)
    {
        // Connected before save() starts, because a spy counts only what is emitted after its
        // construction.
        QSignalSpy done(&model, &ProductSettingsModel::done);
        auto running = model.save();
        // Read between starting the task and waiting for it: save() has to mark the model as
        // saving before it first suspends.
        const bool busy = model.isSaving() && !model.canSave();
        blockingWait(std::move(running));
        // A missing busy state gives false just as a failed save does, so the tests that expect
        // !save(model) also check error().
        return busy && !model.isSaving() && done.count() == 1;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<BackendFixture>();
        // The product must be in the store before first() is called, which needs a non-empty list.
        blockingWait(f->state->createProduct(u"Alba"_s, u"alba"_s, u"🐳"_s));
        product = f->store().products().first();
    }

    void cleanup() { f.reset(); }

    void onlyTheLogoChangeIsSent()
    {
        ProductSettingsModel model(*f->state, product);
        model.setNewLogo(PendingLogo::image(picture(300, 200)));
        // Drops whatever init() logged, so the counts below cover this save alone.
        f->backend.clearRequestLog();
        QVERIFY(save(model));
        QCOMPARE(f->uploads(), 1);
        QCOMPARE(f->requests(u"PATCH"_s, u"/rest/v1/products"_s), 1); // the logo address alone
        QVERIFY(f->store().products().first().logoURL);
        QCOMPARE(f->store().products().first().name, u"Alba"_s);
    }

    void anOfflineNameChangeStopsBeforeTheLogo()
    {
        ProductSettingsModel model(*f->state, product);
        model.setName(u"Alba 2"_s);
        model.setNewLogo(PendingLogo::image(picture(64, 64)));
        f->backend.faults().dropAlways(u"PATCH /rest/v1/products"_s);
        f->backend.clearRequestLog();
        QVERIFY(!save(model));
        QCOMPARE(model.error(), u"Cambiar un producto necesita conexión a internet."_s);
        QCOMPARE(f->uploads(), 0);
        // Both changes are still pending, so the user can try again.
        QVERIFY(model.canSave());
    }

    void aFailedUploadKeepsTheStoredNameAndThePendingLogo()
    {
        ProductSettingsModel model(*f->state, product);
        // The outer spaces must be trimmed before the name is stored.
        model.setName(u"  Alba 2 "_s);
        model.setNewLogo(PendingLogo::image(picture(64, 64)));
        // Only storage fails, so the name's PATCH goes through and the save stops halfway.
        f->backend.faults().failAlways(u"/storage/v1/*"_s, 500);
        QVERIFY(!save(model));
        QCOMPARE(f->store().products().first().name, u"Alba 2"_s);
        QVERIFY(model.error());
        // The second save() below uploads this same pending logo without setting it again.
        QCOMPARE(model.newLogo().type(), PendingLogo::Case::image);
        QVERIFY(!f->store().products().first().logoURL);

        f->backend.faults().clear();
        QVERIFY(save(model));
        QVERIFY(!model.error());
        QVERIFY(f->store().products().first().logoURL);
    }

    // A screen reader names every field and button of the product screens.
    void everyControlHasAName()
    {
        ProductSettingsSheet sheet(*f->state, product);
        sheet.show();
        QCOMPARE(test::namelessControls(&sheet), QStringList());
        ProductForm form(*f->state);
        form.show();
        QCOMPARE(test::namelessControls(&form), QStringList());
    }

    void deletingRemovesTheProduct()
    {
        ProductSettingsModel model(*f->state, product);
        QSignalSpy done(&model, &ProductSettingsModel::done);
        blockingWait(model.deleteProduct());
        QCOMPARE(done.count(), 1);
        QVERIFY(f->store().products().isEmpty());
    }

    void aSaveOutlivesItsModel()
    {
        auto model = std::make_unique<ProductSettingsModel>(*f->state, product);
        model->setName(u"Alba 2"_s);
        f->backend.hold(u"PATCH /rest/v1/products"_s);
        auto running = model->save();
        // Waits until the PATCH has reached the backend, so the model is destroyed in the middle
        // of the save and not before it.
        QTRY_COMPARE(f->backend.heldCount(), 1);
        model.reset(); // the sheet was closed
        f->backend.release();
        // The task is held here and not by the model, so it can still finish; after resuming it
        // must not touch the destroyed model.
        blockingWait(std::move(running));
        QCOMPARE(f->store().products().first().name, u"Alba 2"_s);
    }

    void theSheetShowsAFailureAndClosesOnceSaved()
    {
        ProductSettingsSheet sheet(*f->state, product);
        sheet.nameField()->setText(u"Alba 2"_s);
        QCOMPARE(sheet.model().name(), u"Alba 2"_s);
        f->backend.faults().dropAlways(u"PATCH /rest/v1/products"_s);
        sheet.saveButton()->click();
        // click() returns while the save is still running, so the button is disabled here, and its
        // becoming enabled again marks the end of the attempt.
        QVERIFY(!sheet.saveButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(sheet.saveButton()->isEnabled(), 10000);
        QCOMPARE(sheet.errorLabel()->text(), u"Cambiar un producto necesita conexión a internet."_s);
        // The sheet is never shown, so isVisible() would be false either way; isVisibleTo() leaves
        // the hidden sheet out of the answer.
        QVERIFY(sheet.errorLabel()->isVisibleTo(&sheet));
        QCOMPARE(sheet.result(), 0);

        f->backend.faults().clear();
        QSignalSpy closed(&sheet, &QDialog::finished);
        sheet.saveButton()->click();
        // wait() counts only a signal that arrives while it waits, which works because the save
        // ends later, from the event loop.
        QVERIFY(closed.wait(10000));
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        QVERIFY(!sheet.errorLabel()->isVisibleTo(&sheet));
    }
};

TAVORN_TEST_MAIN(ProductSettingsTest)
#include "tst_productsettings.moc"
