#include "TavornTest.h"

#include "ScreenFixture.h"
#include "platform/QtTranslations.h"
#include "ui/style/ThemeApplier.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

using namespace tavorn;
using namespace tavorn::test;

namespace {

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
    void initTestCase() { QVERIFY(installQtTranslations(*qApp)); }

    void exportDialogIsSpanish()
    {
        ThemeApplier theme;
        ScreenFixture s(PageKind::doc, u"Guía de pagos"_qs);
        s.open();
        QStringList texts;
        QString title;
        // The dialog runs its own loop: look at it from inside, then close it.
        QTimer look;
        look.setInterval(50);
        connect(&look, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            look.stop();
            title = dialog->windowTitle();
            texts = visibleTexts(dialog);
            dialog->grab().save(outputDir() + u"/export-dialog.png"_qs);
            dialog->reject();
        });
        look.start();
        s.view->exportPage();
        QCOMPARE(title, u"Exportar a .md"_qs);
        for (QString &text : texts)
            text.remove(u'&');
        const QString all = texts.join(u" | "_qs);
        for (const QString &spanish : {u"Guardar"_qs, u"Cancelar"_qs, u"Ver en:"_qs, u"Nombre de fichero:"_qs})
            QVERIFY2(texts.contains(spanish), qPrintable(all));
        for (const QString &english : {u"Save"_qs, u"Cancel"_qs, u"File name:"_qs, u"Look in:"_qs})
            QVERIFY2(!texts.contains(english), qPrintable(all));
    }

    void textFieldMenuIsSpanish()
    {
        ThemeApplier theme;
        QLineEdit field(u"ana@example.com"_qs);
        field.resize(300, 30);
        field.show();
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        const QStringList texts = actionTexts(*menu);
        for (const QString &spanish : {u"Deshacer"_qs, u"Rehacer"_qs, u"Cortar"_qs, u"Copiar"_qs, u"Pegar"_qs})
            QVERIFY2(std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.startsWith(spanish); }),
                     qPrintable(texts.join(u" | "_qs)));
        menu->popup(field.mapToGlobal(QPoint(10, 20)));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->grab().save(outputDir() + u"/text-field-menu.png"_qs));
        menu->hide();
    }
};

TAVORN_TEST_MAIN(QtTextsTest)
#include "tst_qttexts.moc"
