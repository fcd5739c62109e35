/*
 * Qt Test cases for how a product is shown and edited: the choice between logo, emoji and initial
 * on its badge, the logo field, the settings sheet and the switcher panel. Pure rules such as
 * ProductBadgeLook::of and ProductSettings::canSave run from tables, where a slot ending in _data
 * fills the rows that the slot of the same name fetches. The widget tests build their objects
 * locally, drive them through their own methods and buttons, and read the result back through
 * accessors. Tests that need application state each create a StateFixture.
 */
#include "TavornTest.h"

#include "PngImage.h"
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

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;
using tavorn::test::pngOf;

namespace {

// The local QFile is destroyed on return, which flushes and closes it, so the caller can hand the
// path on at once. WriteOnly truncates, so reusing a name in the same directory replaces the
// earlier content.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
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
        // A null string means that the row leaves the base colour unchecked; badgeLooks() tests
        // this with isNull().
        QTest::addColumn<QString>("colourOf");
        QTest::addColumn<bool>("outlined");
        using C = ProductBadgeLook::Content;
        QTest::newRow("logo wins") << u"🐳"_s << u"Alba"_s << true << int(C::image) << QString() << QString() << true;
        // Same icon and name as the row above; only hasImage differs, so the emoji stands in while
        // no image is at hand.
        QTest::newRow("emoji until the logo")
            << u"🐳"_s << u"Alba"_s << false << int(C::emoji) << u"🐳"_s << QString() << true;
        // The letter comes from the trimmed, uppercased name, but the colour from the name exactly
        // as given: "  alba " shows A in the colour of "  alba ", not of "alba".
        QTest::newRow("untrimmed name") << QString() << u"  alba "_s << false << int(C::letter) << u"A"_s
                                        << u"  alba "_s << false;
        // An empty name borrows both letter and colour from "Tavorn". The next row differs: a name
        // of spaces also shows T, yet keeps the colour of the spaces.
        QTest::newRow("no product") << QString() << QString() << false << int(C::letter) << u"T"_s << u"Tavorn"_s
                                    << false;
        QTest::newRow("spaces only") << QString() << u"   "_s << false << int(C::letter) << u"T"_s << u"   "_s << false;
        // Uppercasing ß yields two characters, so the text of a letter badge can be longer than
        // one QChar.
        QTest::newRow("sharp s") << QString() << u"ßeta"_s << false << int(C::letter) << u"SS"_s << u"ßeta"_s << false;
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
        // The radius grows with the side of the badge: 52 gives 14.04.
        QCOMPARE(ProductBadgeLook::cornerRadius(52), 52 * 0.27);
    }

    void aPreviewIsShownWithoutConsultingTheAddress()
    {
        QImage preview(10, 10, QImage::Format_RGB32);
        preview.fill(Qt::green);
        ProductBadge badge(u"🐳"_s, u"Alba"_s, u"https://logos.ejemplo.es/nunca.png"_s, preview, 52);
        QCOMPARE(badge.look().content, ProductBadgeLook::Content::image);
        // Checked after the look has been read and before painting: neither building the badge nor
        // asking for its look may start a download when a preview is given.
        QVERIFY(!ProductLogo::shared().isLoading(u"https://logos.ejemplo.es/nunca.png"_s));
        // (26, 26) is the middle of the 52-pixel badge, clear of the rounded corners and the
        // outline.
        QCOMPARE(badge.grab().toImage().pixelColor(26, 26), QColor(Qt::green));
    }

    void logoFieldOffersWhatTheChangeAllows()
    {
        ProductLogoField field(u"Alba"_s, u"🐳"_s, u"https://logos.ejemplo.es/alba.png"_s);
        QCOMPARE(field.uploadButton()->text(), u"Cambiar logo…"_s);
        // The field is never shown, so isVisible() would be false for every child; isHidden()
        // tells whether the button itself was hidden explicitly.
        QVERIFY(!field.removeButton()->isHidden());
        QCOMPARE(field.caption()->text(), u"Se recorta en cuadrado."_s);
        QSignalSpy changed(&field, &ProductLogoField::newLogoChanged);
        field.removeButton()->click();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(field.newLogo().type(), PendingLogo::Case::remove);
        // With the logo gone the badge falls back to the icon passed to the constructor, before
        // anything is saved.
        QCOMPARE(field.badge()->look().content, ProductBadgeLook::Content::emoji);
        // Nothing is left to remove, so the button hides, and both texts change to those for a
        // product without a logo.
        QVERIFY(field.removeButton()->isHidden());
        QCOMPARE(field.uploadButton()->text(), u"Subir logo…"_s);
        QCOMPARE(field.caption()->text(), u"Si no subes uno, se usa la inicial del nombre."_s);
    }

    void onlyLocalImageFilesAreTaken()
    {
        ProductLogoField field(u"Alba"_s, QString(), std::nullopt);
        const QString text = writeFile(m_dir, u"notas.txt"_s, "solo texto");
        const QString red = writeFile(m_dir, u"rojo.png"_s, pngOf(8, 8, Qt::red));
        const QString blue = writeFile(m_dir, u"azul.png"_s, pngOf(8, 8, Qt::blue));
        QVERIFY(!field.dropAddresses({QUrl::fromLocalFile(text)}));
        QVERIFY(!field.dropAddresses({QUrl(u"https://ejemplo.es/logo.png"_s)}));
        QVERIFY(!field.dropAddresses({}));
        // None of the three refused drops (a text file, a remote address, an empty list) may leave
        // a pending change behind.
        QVERIFY(field.newLogo().isNoChange());
        // Several files are accepted in one drop, but the first one wins: the pixel checked below
        // is red, not blue.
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
        QTest::newRow("nothing changed") << u"Alba"_s << u"🐳"_s << keep << false << false;
        // The name is trimmed before it is compared with the stored one, so "  Alba \n" counts as
        // unchanged.
        QTest::newRow("spaces around the stored name") << u"  Alba \n"_s << u"🐳"_s << keep << false << false;
        QTest::newRow("new name") << u"Alba 2"_s << u"🐳"_s << keep << false << true;
        // The emoji differs here, so there is a real change; the blank name alone keeps saving
        // off.
        QTest::newRow("empty") << u"   "_s << u"⭐"_s << keep << false << false;
        QTest::newRow("80 characters") << QString(80, u'a') << u"🐳"_s << keep << false << true;
        QTest::newRow("81 characters") << QString(81, u'a') << u"🐳"_s << keep << false << false;
        // Each whale takes two UTF-16 units, so this string has a size() of 160. It must still
        // pass, because the limit of 80 counts characters and not QChars.
        QTest::newRow("80 emoji") << QString(u"🐳"_s).repeated(80) << u"🐳"_s << keep << false << true;
        QTest::newRow("emoji cleared") << u"Alba"_s << QString() << keep << false << true;
        QTest::newRow("logo removed") << u"Alba"_s << u"🐳"_s << int(PendingLogo::Case::remove) << false << true;
        // The same edit as in "new name", which is valid; only the save in progress disables the
        // button.
        QTest::newRow("while saving") << u"Alba 2"_s << u"🐳"_s << keep << true << false;
    }

    void saveIsEnabledOnlyForARealChange()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(int, logo);
        QFETCH(bool, saving);
        QFETCH(bool, enabled);
        Product product = test::StateFixture::makeProduct(u"Alba"_s);
        product.icon = u"🐳"_s;
        // Only the remove case is translated; any other value becomes a default PendingLogo. A row
        // for a new image would need its own branch here.
        const PendingLogo pending = logo == int(PendingLogo::Case::remove) ? PendingLogo::remove() : PendingLogo();
        QCOMPARE(ProductSettings::canSave(product, name, icon, pending, saving), enabled);
    }

    void deleteLabelsCountThePages_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << u"Borrar producto y sus 0 páginas"_s;
        // One page takes the singular and drops the number, while 0 stays with the plural wording.
        QTest::newRow("1") << 1 << u"Borrar producto y su página"_s;
        QTest::newRow("12") << 12 << u"Borrar producto y sus 12 páginas"_s;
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
        const Product product = f.openWithProduct(u"Alba"_s);
        // One page, so the delete button checked at the end must carry the singular label.
        f.addPage(product.id, PageKind::spec, u"Una"_s);
        ProductSettingsSheet sheet(f.state, product);
        QVERIFY(!sheet.saveButton()->isEnabled());
        QVERIFY(!sheet.useInitialButton()->isHidden());
        sheet.nameField()->setText(u" Alba  "_s);
        QVERIFY(!sheet.saveButton()->isEnabled());
        sheet.useInitialButton()->click();
        // The padded name still trims to the stored one, so clearing the emoji is the only change
        // and must be what enables saving.
        QVERIFY(sheet.model().icon().isEmpty());
        QCOMPARE(sheet.logoField()->badge()->look().content, ProductBadgeLook::Content::letter);
        QVERIFY(sheet.useInitialButton()->isHidden());
        QVERIFY(sheet.saveButton()->isEnabled());
        {
            ThemeApplier theme; // the application's palette, as in the running app
            // Delivers the events still queued, so that the sheet is measured and painted with the
            // palette already applied.
            QCoreApplication::processEvents();
            sheet.adjustSize();
            QVERIFY(sheet.grab().save(test::outputDir() + u"/product-settings.png"_s));
        }

        // The lines below inspect the confirmation while it is open, so askToDelete() must return
        // without waiting for an answer; a blocking exec() would hang the test here.
        sheet.askToDelete();
        QVERIFY(sheet.deleteConfirmation());
        QCOMPARE(sheet.deleteConfirmation()->text(), u"¿Borrar «Alba»?"_s);
        QStringList buttons;
        for (QAbstractButton *button : sheet.deleteConfirmation()->buttons())
            buttons.append(button->text());
        // Looks for the label anywhere in the list, so the order of the buttons does not matter.
        QVERIFY(buttons.contains(u"Borrar producto y su página"_s));
    }

    void switcherTexts()
    {
        QCOMPARE(ProductSwitcherModel::pageCountLine(0), u"Producto sin páginas"_s);
        QCOMPARE(ProductSwitcherModel::pageCountLine(1), u"Producto · 1 página"_s);
        QCOMPARE(ProductSwitcherModel::pageCountLine(12), u"Producto · 12 páginas"_s);
        QCOMPARE(ProductSwitcherModel::title(std::nullopt), u"Tavorn"_s);
        // Between these two calls the flag changes only the start of the text: true puts
        // "Producto: " in front.
        QCOMPARE(ProductSwitcherModel::toolTip(std::nullopt, true),
                 u"Producto: cambiar de producto, editarlo o crear uno nuevo"_s);
        QCOMPARE(ProductSwitcherModel::toolTip(std::nullopt, false),
                 u"Cambiar de producto, editarlo o crear uno nuevo"_s);
        Product alba = test::StateFixture::makeProduct(u"Alba"_s);
        // For the open product the tip says so and leaves out the name; otherwise it names the
        // product to open.
        QCOMPARE(ProductSwitcherModel::rowToolTip(alba, true), u"Es el producto abierto"_s);
        QCOMPARE(ProductSwitcherModel::rowToolTip(alba, false), u"Abrir Alba"_s);
    }

    void thePanelClosesBeforeEachAction()
    {
        test::StateFixture f;
        const Product alba = test::StateFixture::makeProduct(u"Alba"_s);
        const Product bruma = test::StateFixture::makeProduct(u"Bruma"_s);
        f.openStore({alba, bruma});
        f.state.setSelectedProductID(alba.id);
        QWidget window;
        // The window owns the switcher through the parent argument. Both go before the fixture,
        // which is declared earlier, so the state outlives the widget that uses it.
        auto *switcher = new ProductSwitcher(f.state, false, &window);
        window.resize(240, 60);
        window.show();
        QCOMPARE(switcher->titleText(), u"Alba"_s);
        QCOMPARE(switcher->countText(), u"Producto sin páginas"_s);

        switcher->button()->click();
        QVERIFY(switcher->isOpen());
        // The spy has to exist before the request, since it records only signals emitted after its
        // creation.
        QSignalSpy asked(switcher, &ProductSwitcher::newProductRequested);
        switcher->requestNewProduct();
        QVERIFY(!switcher->isOpen());
        QCOMPARE(asked.count(), 1);

        switcher->setOpen(true);
        switcher->edit(bruma);
        QVERIFY(!switcher->isOpen());
        QVERIFY(switcher->settingsSheet());
        QCOMPARE(switcher->settingsSheet()->product().id, bruma.id);
        // Editing a product must not open it: the sheet is for Bruma while Alba stays selected.
        QCOMPARE(f.state.selectedProductID(), alba.id);
        // Dismisses the sheet before the panel is opened again for the next action.
        switcher->settingsSheet()->reject();

        switcher->setOpen(true);
        switcher->select(bruma.id);
        QVERIFY(!switcher->isOpen());
        // The selection and the title may change only after select() returns, so both are polled
        // while events run; the panel, in contrast, must be closed at once.
        QTRY_COMPARE(f.state.selectedProductID(), bruma.id);
        QTRY_COMPARE(switcher->titleText(), u"Bruma"_s);
    }
};

TAVORN_TEST_MAIN(ProductIdentityTest)
#include "tst_productidentity.moc"
