#include "TavornTest.h"

#include "BackendFixture.h"
#include "ui/product/ProductLogoField.h"
#include "ui/product/ProductSettingsSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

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
// when changed, and closes only when every write succeeded.
class ProductSettingsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackendFixture> f;
    Product product;

    void finish(ProductSettingsSheet &sheet)
    {
        QSignalSpy ended(&sheet, &ProductSettingsSheet::workEnded);
        sheet.saveButton()->click();
        QVERIFY(sheet.isSaving());
        QVERIFY(!sheet.saveButton()->isEnabled());
        QVERIFY(ended.wait(10000));
        QVERIFY(!sheet.isSaving());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<BackendFixture>();
        blockingWait(f->state->createProduct(u"Alba"_qs, u"alba"_qs, u"🐳"_qs));
        product = f->store().products().first();
    }

    void cleanup() { f.reset(); }

    void onlyTheLogoChangeIsSent()
    {
        ProductSettingsSheet sheet(*f->state, product);
        sheet.logoField()->setNewLogo(PendingLogo::image(picture(300, 200)));
        f->backend.clearRequestLog();
        finish(sheet);
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        QCOMPARE(f->uploads(), 1);
        QCOMPARE(f->requests(u"PATCH"_qs, u"/rest/v1/products"_qs), 1); // the logo address alone
        QVERIFY(f->store().products().first().logoURL);
        QCOMPARE(f->store().products().first().name, u"Alba"_qs);
    }

    void anOfflineNameChangeStopsBeforeTheLogo()
    {
        ProductSettingsSheet sheet(*f->state, product);
        sheet.nameField()->setText(u"Alba 2"_qs);
        sheet.logoField()->setNewLogo(PendingLogo::image(picture(64, 64)));
        f->backend.faults().dropAlways(u"PATCH /rest/v1/products"_qs);
        f->backend.clearRequestLog();
        finish(sheet);
        QCOMPARE(sheet.error(), u"Cambiar un producto necesita conexión a internet."_qs);
        QCOMPARE(sheet.errorLabel()->text(), *sheet.error());
        QCOMPARE(f->uploads(), 0);
        QVERIFY(sheet.saveButton()->isEnabled());
        QCOMPARE(sheet.result(), 0);
    }

    void aFailedUploadKeepsTheStoredNameAndThePendingLogo()
    {
        ProductSettingsSheet sheet(*f->state, product);
        sheet.nameField()->setText(u"  Alba 2 "_qs);
        sheet.logoField()->setNewLogo(PendingLogo::image(picture(64, 64)));
        f->backend.faults().failAlways(u"/storage/v1/*"_qs, 500);
        finish(sheet);
        QCOMPARE(f->store().products().first().name, u"Alba 2"_qs);
        QVERIFY(sheet.error());
        QCOMPARE(sheet.newLogo().type(), PendingLogo::Case::image);
        QVERIFY(!f->store().products().first().logoURL);

        f->backend.faults().clear();
        finish(sheet);
        QVERIFY(!sheet.error());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        QVERIFY(f->store().products().first().logoURL);
    }

    void deletingRemovesTheProductAndCloses()
    {
        ProductSettingsSheet sheet(*f->state, product);
        QSignalSpy ended(&sheet, &ProductSettingsSheet::workEnded);
        sheet.deleteProduct();
        QVERIFY(ended.wait(10000));
        QVERIFY(f->store().products().isEmpty());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }
};

TAVORN_TEST_MAIN(ProductSettingsTest)
#include "tst_productsettings.moc"
