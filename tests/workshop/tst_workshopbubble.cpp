// A message bubble lays its text out itself: it must be as tall as a
// rich-text label would make the same text, hug short texts, and still let
// the person follow a link and select text with the mouse.
#include "TavornTest.h"

#include "StateFixture.h"
#include "pm/InlineMarkdown.h"
#include "ui/style/Theme.h"
#include "workshop/WorkshopBubble.h"
#include "workshop/WorkshopBubbleText.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

WorkshopBubbleText *textOf(WorkshopBubble &bubble)
{
    return bubble.findChild<WorkshopBubbleText *>(u"messageText"_s);
}

} // namespace

class WorkshopBubbleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heights_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("width");
        QTest::newRow("one word") << u"Hecho."_s << 300;
        QTest::newRow("lines and paragraphs") << u"Uno\n\nDos\ntres con _cursiva_ y `código`"_s << 300;
        QTest::newRow("wrapping") << QString(u"palabra **fuerte** "_s).repeated(40) << 320;
        QTest::newRow("unbreakable") << u"https://ejemplo.es/"_s + QString(u"x"_s).repeated(200) << 260;
        QTest::newRow("blank lines at the end") << u"Arriba\n\n\n"_s << 200;
    }
    void heights()
    {
        QFETCH(QString, markdown);
        QFETCH(int, width);
        StateFixture f;
        WorkshopBubbleText text(f.state, markdown);
        text.setFont(Theme::font(13));
        QLabel label;
        label.setTextFormat(Qt::RichText);
        label.setWordWrap(true);
        label.setFont(Theme::font(13));
        label.setText(InlineMarkdown::toHtml(markdown));
        QCOMPARE(text.heightForWidth(width), label.heightForWidth(width));
        // Asked again at another width, it lays out again.
        QCOMPARE(text.heightForWidth(width / 2), label.heightForWidth(width / 2));
    }

    // A short reply hugs the leading edge with its text; the person's hugs
    // the trailing edge; a long one takes the room a 50-point gap leaves.
    void widths()
    {
        StateFixture f;
        QWidget column;
        WorkshopBubble tavorn(f.state, u"Hecho."_s, true, &column);
        WorkshopBubble person(f.state, u"Hazlo"_s, false, &column);
        WorkshopBubble longer(f.state, QString(u"palabra "_s).repeated(100), true, &column);
        for (WorkshopBubble *bubble : {&tavorn, &person, &longer})
            bubble->setGeometry(0, 0, 600, bubble->heightForWidth(600));
        column.show();
        QWidget *tavornBody = textOf(tavorn)->parentWidget();
        QWidget *personBody = textOf(person)->parentWidget();
        QCOMPARE(tavornBody->x(), 0);
        QVERIFY(tavornBody->width() < 200);
        QCOMPARE(personBody->geometry().right(), 599);
        QVERIFY(personBody->width() < 200);
        QCOMPARE(textOf(longer)->parentWidget()->width(), 600 - 50 - 6);
        QCOMPARE(longer.height(), textOf(longer)->parentWidget()->height());
        QVERIFY(textOf(longer)->height() > 5 * QFontMetrics(Theme::font(13)).lineSpacing());
    }

    // Its link opens through the workshop's rule, and a drag selects the
    // text and draws the selection.
    void linkAndSelection()
    {
        StateFixture f;
        QList<QUrl> opened;
        f.state.setURLOpener([&opened](const QUrl &url) { opened.append(url); });
        WorkshopBubble bubble(f.state, u"Mira [la guía de estilo](https://ejemplo.es/guia) antes."_s, true);
        bubble.resize(600, bubble.heightForWidth(600));
        bubble.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bubble));
        WorkshopBubbleText *text = textOf(bubble);
        const int middle = QFontMetrics(text->font()).height() / 2;
        int onLink = -1;
        for (int x = 1; x < text->width() && onLink < 0; x += 3) {
            QTest::mouseMove(text, QPoint(x, middle));
            if (text->cursor().shape() == Qt::PointingHandCursor)
                onLink = x;
        }
        QVERIFY(onLink > 0);
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(onLink + 3, middle));
        QCOMPARE(opened, QList<QUrl>({QUrl(u"https://ejemplo.es/guia"_s)}));

        QTest::mousePress(text, Qt::LeftButton, {}, QPoint(1, middle));
        QTest::mouseMove(text, QPoint(onLink - 2, middle));
        QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(onLink - 2, middle));
        QVERIFY(text->hasSelectedText());
        QVERIFY(text->selectedText().startsWith(u"Mira"_s));
        const QImage drawn = text->grab().toImage();
        const QList<QRgb> highlights{text->palette().color(QPalette::Active, QPalette::Highlight).rgb(),
                                     text->palette().color(QPalette::Inactive, QPalette::Highlight).rgb()};
        bool highlighted = false;
        for (int x = 0; x < onLink && !highlighted; ++x)
            highlighted = highlights.contains(drawn.pixel(x, middle) | 0xff000000);
        QVERIFY(highlighted);
    }
};

TAVORN_TEST_MAIN(WorkshopBubbleTest)
#include "tst_workshopbubble.moc"
