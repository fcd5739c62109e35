#include "TavornTest.h"

#include "StateFixture.h"
#include "ui/product/ProductBadge.h"
#include "ui/product/ProductLogo.h"
#include "ui/product/ProductLogoField.h"
#include "ui/product/ProductSettingsSheet.h"
#include "ui/product/ProductSwitcher.h"
#include "ui/style/AreaColor.h"
#include "ui/style/Popover.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

using namespace tavorn;

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray pngBytes(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class ProductIdentityTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void badgeLooks_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasImage");
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colourOf");
        QTest::addColumn<bool>("outlined");
        using C = ProductBadgeLook::Content;
        QTest::newRow("logo wins") << u"🐳"_qs << u"Alba"_qs << true << int(C::image) << QString() << QString() << true;
        QTest::newRow("emoji until the logo")
            << u"🐳"_qs << u"Alba"_qs << false << int(C::emoji) << u"🐳"_qs << QString() << true;
        QTest::newRow("untrimmed name") << QString() << u"  alba "_qs << false << int(C::letter) << u"A"_qs
                                        << u"  alba "_qs << false;
        QTest::newRow("no product") << QString() << QString() << false << int(C::letter) << u"T"_qs << u"Tavorn"_qs
                                    << false;
        QTest::newRow("spaces only") << QString() << u"   "_qs << false << int(C::letter) << u"T"_qs << u"   "_qs
                                     << false;
        QTest::newRow("sharp s") << QString() << u"ßeta"_qs << false << int(C::letter) << u"SS"_qs << u"ßeta"_qs
                                 << false;
    }

    void badgeLooks()
    {
        QFETCH(QString, icon);
        QFETCH(QString, name);
        QFETCH(bool, hasImage);
        QFETCH(int, content);
        QFETCH(QString, text);
        QFETCH(QString, colourOf);
        QFETCH(bool, outlined);
        const ProductBadgeLook look = ProductBadgeLook::of(icon, name, hasImage);
        QCOMPARE(int(look.content), content);
        QCOMPARE(look.text, text);
        if (!colourOf.isNull())
            QCOMPARE(look.base, AreaColor::of(colourOf));
        QCOMPARE(look.outlined, outlined);
        QCOMPARE(ProductBadgeLook::cornerRadius(52), 52 * 0.27);
    }

    void aPreviewIsShownWithoutConsultingTheAddress()
    {
        QImage preview(10, 10, QImage::Format_RGB32);
        preview.fill(Qt::green);
        ProductBadge badge(u"🐳"_qs, u"Alba"_qs, u"https://logos.ejemplo.es/nunca.png"_qs, preview, 52);
        QCOMPARE(badge.look().content, ProductBadgeLook::Content::image);
        QVERIFY(!ProductLogo::shared().isLoading(u"https://logos.ejemplo.es/nunca.png"_qs));
        QCOMPARE(badge.grab().toImage().pixelColor(26, 26), QColor(Qt::green));
    }

    void logoFieldOffersWhatTheChangeAllows()
    {
        ProductLogoField field(u"Alba"_qs, u"🐳"_qs, u"https://logos.ejemplo.es/alba.png"_qs);
        QCOMPARE(field.uploadButton()->text(), u"Cambiar logo…"_qs);
        QVERIFY(!field.removeButton()->isHidden());
        QCOMPARE(field.caption()->text(), u"Se recorta en cuadrado."_qs);
        QSignalSpy changed(&field, &ProductLogoField::newLogoChanged);
        field.removeButton()->click();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(field.newLogo().type(), PendingLogo::Case::remove);
        QCOMPARE(field.badge()->look().content, ProductBadgeLook::Content::emoji);
        QVERIFY(field.removeButton()->isHidden());
        QCOMPARE(field.uploadButton()->text(), u"Subir logo…"_qs);
        QCOMPARE(field.caption()->text(), u"Si no subes uno, se usa la inicial del nombre."_qs);
    }

    void onlyLocalImageFilesAreTaken()
    {
        ProductLogoField field(u"Alba"_qs, QString(), std::nullopt);
        const QString text = writeFile(m_dir, u"notas.txt"_qs, "solo texto");
        const QString red = writeFile(m_dir, u"rojo.png"_qs, pngBytes(8, Qt::red));
        const QString blue = writeFile(m_dir, u"azul.png"_qs, pngBytes(8, Qt::blue));
        QVERIFY(!field.dropAddresses({QUrl::fromLocalFile(text)}));
        QVERIFY(!field.dropAddresses({QUrl(u"https://ejemplo.es/logo.png"_qs)}));
        QVERIFY(!field.dropAddresses({}));
        QVERIFY(field.newLogo().isNoChange());
        QVERIFY(field.dropAddresses({QUrl::fromLocalFile(red), QUrl::fromLocalFile(blue)}));
        QCOMPARE(field.newLogo().type(), PendingLogo::Case::image);
        QCOMPARE(field.newLogo().newImage().pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(!field.removeButton()->isHidden());
    }

    void saveIsEnabledOnlyForARealChange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("logo");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("enabled");
        const int keep = int(PendingLogo::Case::noChange);
        QTest::newRow("nothing changed") << u"Alba"_qs << u"🐳"_qs << keep << false << false;
        QTest::newRow("spaces around the stored name") << u"  Alba \n"_qs << u"🐳"_qs << keep << false << false;
        QTest::newRow("new name") << u"Alba 2"_qs << u"🐳"_qs << keep << false << true;
        QTest::newRow("empty") << u"   "_qs << u"⭐"_qs << keep << false << false;
        QTest::newRow("80 characters") << QString(80, u'a') << u"🐳"_qs << keep << false << true;
        QTest::newRow("81 characters") << QString(81, u'a') << u"🐳"_qs << keep << false << false;
        QTest::newRow("80 emoji") << QString(u"🐳"_qs).repeated(80) << u"🐳"_qs << keep << false << true;
        QTest::newRow("emoji cleared") << u"Alba"_qs << QString() << keep << false << true;
        QTest::newRow("logo removed") << u"Alba"_qs << u"🐳"_qs << int(PendingLogo::Case::remove) << false << true;
        QTest::newRow("while saving") << u"Alba 2"_qs << u"🐳"_qs << keep << true << false;
    }

    void saveIsEnabledOnlyForARealChange()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(int, logo);
        QFETCH(bool, saving);
        QFETCH(bool, enabled);
        Product product = test::StateFixture::makeProduct(u"Alba"_qs);
        product.icon = u"🐳"_qs;
        const PendingLogo pending = logo == int(PendingLogo::Case::remove) ? PendingLogo::remove() : PendingLogo();
        QCOMPARE(ProductSettings::canSave(product, name, icon, pending, saving), enabled);
    }

    void deleteLabelsCountThePages_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << u"Borrar producto y sus 0 páginas"_qs;
        QTest::newRow("1") << 1 << u"Borrar producto y su página"_qs;
        QTest::newRow("12") << 12 << u"Borrar producto y sus 12 páginas"_qs;
    }

    void deleteLabelsCountThePages()
    {
        QFETCH(int, pages);
        QFETCH(QString, label);
        QCOMPARE(ProductSettings::deleteButtonLabel(pages), label);
    }

    void theSheetFollowsItsEdits()
    {
        test::StateFixture f;
        const Product product = f.openWithProduct(u"Alba"_qs);
        f.addPage(product.id, PageKind::spec, u"Una"_qs);
        ProductSettingsSheet sheet(f.state, product);
        QVERIFY(!sheet.saveButton()->isEnabled());
        QVERIFY(!sheet.useInitialButton()->isHidden());
        sheet.nameField()->setText(u" Alba  "_qs);
        QVERIFY(!sheet.saveButton()->isEnabled());
        sheet.useInitialButton()->click();
        QVERIFY(sheet.model().icon().isEmpty());
        QCOMPARE(sheet.logoField()->badge()->look().content, ProductBadgeLook::Content::letter);
        QVERIFY(sheet.useInitialButton()->isHidden());
        QVERIFY(sheet.saveButton()->isEnabled());
        {
            ThemeApplier theme; // the application's palette, as in the running app
            QCoreApplication::processEvents();
            sheet.adjustSize();
            QVERIFY(sheet.grab().save(test::outputDir() + u"/product-settings.png"_qs));
        }

        sheet.askToDelete();
        QVERIFY(sheet.deleteConfirmation());
        QCOMPARE(sheet.deleteConfirmation()->text(), u"¿Borrar «Alba»?"_qs);
        QStringList buttons;
        for (QAbstractButton *button : sheet.deleteConfirmation()->buttons())
            buttons.append(button->text());
        QVERIFY(buttons.contains(u"Borrar producto y su página"_qs));
    }

    void switcherTexts()
    {
        QCOMPARE(ProductSwitcherModel::pageCountLine(0), u"Producto sin páginas"_qs);
        QCOMPARE(ProductSwitcherModel::pageCountLine(1), u"Producto · 1 página"_qs);
        QCOMPARE(ProductSwitcherModel::pageCountLine(12), u"Producto · 12 páginas"_qs);
        QCOMPARE(ProductSwitcherModel::title(std::nullopt), u"Tavorn"_qs);
        QCOMPARE(ProductSwitcherModel::toolTip(std::nullopt, true),
                 u"Producto: cambiar de producto, editarlo o crear uno nuevo"_qs);
        QCOMPARE(ProductSwitcherModel::toolTip(std::nullopt, false),
                 u"Cambiar de producto, editarlo o crear uno nuevo"_qs);
        Product alba = test::StateFixture::makeProduct(u"Alba"_qs);
        QCOMPARE(ProductSwitcherModel::rowToolTip(alba, true), u"Es el producto abierto"_qs);
        QCOMPARE(ProductSwitcherModel::rowToolTip(alba, false), u"Abrir Alba"_qs);
    }

    void thePanelClosesBeforeEachAction()
    {
        test::StateFixture f;
        const Product alba = test::StateFixture::makeProduct(u"Alba"_qs);
        const Product bruma = test::StateFixture::makeProduct(u"Bruma"_qs);
        f.openStore({alba, bruma});
        f.state.setSelectedProductID(alba.id);
        QWidget window;
        auto *switcher = new ProductSwitcher(f.state, false, &window);
        window.resize(240, 60);
        window.show();
        QCOMPARE(switcher->titleText(), u"Alba"_qs);
        QCOMPARE(switcher->countText(), u"Producto sin páginas"_qs);

        switcher->button()->click();
        QVERIFY(switcher->isOpen());
        QSignalSpy asked(switcher, &ProductSwitcher::newProductRequested);
        switcher->requestNewProduct();
        QVERIFY(!switcher->isOpen());
        QCOMPARE(asked.count(), 1);

        switcher->setOpen(true);
        switcher->edit(bruma);
        QVERIFY(!switcher->isOpen());
        QVERIFY(switcher->settingsSheet());
        QCOMPARE(switcher->settingsSheet()->product().id, bruma.id);
        QCOMPARE(f.state.selectedProductID(), alba.id);
        switcher->settingsSheet()->reject();

        switcher->setOpen(true);
        switcher->select(bruma.id);
        QVERIFY(!switcher->isOpen());
        QTRY_COMPARE(f.state.selectedProductID(), bruma.id);
        QTRY_COMPARE(switcher->titleText(), u"Bruma"_qs);
    }
};

TAVORN_TEST_MAIN(ProductIdentityTest)
#include "tst_productidentity.moc"
