/*
 * Checks the texts that Qt supplies by itself, in the export dialog, the file list and a text
 * field's menu, after Spanish translations are installed. The translations go in once, before any
 * test builds a widget. Texts are read from live widgets, with the "&" that marks a keyboard
 * mnemonic removed before they are compared. Two of the tests also save a picture to the output
 * directory.
 */
#include "TavornTest.h"

#include "ScreenFixture.h"
#include "pages/KindListModel.h"
#include "platform/QtTranslations.h"
#include "ui/style/ThemeApplier.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// Leaves out hidden widgets, so it has to run while the dialog is on screen. The "&" stays in the
// texts and the caller removes it.
QStringList visibleTexts(QWidget *root)
{
    QStringList texts;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !button->text().isEmpty())
            texts << button->text();
    }
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// Removes the mnemonic mark only. A shortcut written into an action's text stays after the name.
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions()) {
        if (!action->isSeparator())
            texts << action->text().remove(u'&');
    }
    return texts;
}

} // namespace

// What Qt itself draws (file dialogs, a text field's context menu) speaks
// Spanish as the rest of Tavorn does.
class QtTextsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // When this check fails, Qt Test skips the other tests, so none of them runs with the English
    // texts.
    void initTestCase() { QVERIFY(installQtTranslations(*qApp)); }

    void exportDialogIsSpanish()
    {
        ThemeApplier theme;
        ScreenFixture s(PageKind::doc, u"Guía de pagos"_s);
        s.open();
        QStringList texts;
        QString title;
        // The dialog runs its own loop: look at it from inside, then close it.
        QTimer look;
        look.setInterval(50);
        connect(&look, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // A tick can come before the dialog is up. The timer then keeps running and tries
            // again 50 ms later.
            if (!dialog || !dialog->isVisible())
                return;
            look.stop();
            title = dialog->windowTitle();
            texts = visibleTexts(dialog);
            dialog->grab().save(outputDir() + u"/export-dialog.png"_s);
            // Closing the dialog ends its loop and lets exportPage return; without it the test
            // would hang there.
            dialog->reject();
        });
        look.start();
        s.view->exportPage();
        // If the dialog was never seen, the title is still empty and the test stops here.
        QCOMPARE(title, u"Exportar a .md"_s);
        for (QString &text : texts)
            text.remove(u'&');
        const QString all = texts.join(u" | "_s);
        for (const QString &spanish : {u"Guardar"_s, u"Cancelar"_s, u"Ver en:"_s, u"Nombre de fichero:"_s})
            QVERIFY2(texts.contains(spanish), qPrintable(all));
        // The English words are checked too, so a dialog that is only partly translated fails.
        for (const QString &english : {u"Save"_s, u"Cancel"_s, u"File name:"_s, u"Look in:"_s})
            QVERIFY2(!texts.contains(english), qPrintable(all));
    }

    // The type column of the file dialog's list (its model, as the dialog
    // builds it) names folders in Spanish, a text qtbase_es lacks.
    void folderTypeIsSpanish()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(u"notas"_s));
        QFileSystemModel model;
        // The spy has to exist before setRootPath starts the loading, or the signal could be
        // missed.
        QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
        const QModelIndex folder = model.setRootPath(root.path());
        // The model reads folders in a background thread, so its rows can be trusted only after
        // this signal.
        QVERIFY(loaded.wait());
        QCOMPARE(model.rowCount(folder), 1);
        // Column 2 of a QFileSystemModel is the type, after the name and the size.
        QCOMPARE(model.data(model.index(0, 2, folder)).toString(), u"Carpeta"_s);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), u"Tipo"_s);
    }

    // With Qt's Spanish names loaded, the keys in Tavorn's own hints still
    // read as the menus write them.
    void shortcutHintsSayCtrl()
    {
        QCOMPARE(KindListModel::ideaTooltip(), u"Una spec corta para no olvidarla (Ctrl+Alt+N)"_s);
        QCOMPARE(KindListModel::newPageKeys(), u"Ctrl+N"_s);
    }

    void textFieldMenuIsSpanish()
    {
        ThemeApplier theme;
        QLineEdit field(u"ana@example.com"_s);
        field.resize(300, 30);
        field.show();
        // The caller owns this menu. Declared after the field, it is destroyed first, while its
        // parent still exists.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        const QStringList texts = actionTexts(*menu);
        // Compared by their beginning, because Qt can add the shortcut after the name, as in
        // "Copiar" followed by a tab and Ctrl+C.
        for (const QString &spanish : {u"Deshacer"_s, u"Rehacer"_s, u"Cortar"_s, u"Copiar"_s, u"Pegar"_s})
            QVERIFY2(std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.startsWith(spanish); }),
                     qPrintable(texts.join(u" | "_s)));
        // popup returns at once, where exec would block; the check below runs the event loop until
        // the menu shows.
        menu->popup(field.mapToGlobal(QPoint(10, 20)));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->grab().save(outputDir() + u"/text-field-menu.png"_s));
        menu->hide();
    }
};

TAVORN_TEST_MAIN(QtTextsTest)
#include "tst_qttexts.moc"
