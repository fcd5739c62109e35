// Frame pictures read off the main thread into the shared cache: what a view
// shows for each address, reads kept and not kept, and the byte budget.
#include "AppearancePictures.h"
#include "TavornTest.h"

#include "design/DesignImage.h"
#include "design/DesignImageCache.h"

#include <QPainter>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// A PNG of one colour, written into `dir`.
QUrl png(const QTemporaryDir &dir, const QString &name, QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name + u".png"_s);
    // The helper returns a value, and QVERIFY needs a function that returns nothing. qFatal() ends
    // the whole run instead, so no test goes on with a file that is missing.
    if (!image.save(path))
        qFatal("could not write %s", qPrintable(path));
    return QUrl::fromLocalFile(path);
}

QColor centreOf(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// The tests share two things: the process-wide cache, which init() empties, and m_dir, whose files
// stay until the end of the run.
class DesignImageTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Qt Test calls init() before each test and each data row. The wait comes first because a
        // read still running could put its picture into the cache after clear().
        DesignImageCache::shared().waitForReads();
        DesignImageCache::shared().clear();
    }

    void aViewWithoutAddressShowsThePlaceholderAndReadsNothing()
    {
        // The counter belongs to the shared cache and other tests add to it, so it is compared
        // with its value at the start and not with zero.
        const quint64 before = DesignImageCache::shared().readsStarted();
        DesignImage view;
        view.resize(80, 60);
        view.show();
        QVERIFY(view.image().isNull());
        QVERIFY(!view.isReading());
        QCOMPARE(DesignImageCache::shared().readsStarted(), before);
    }

    void aReadPictureIsSharedByLaterViews()
    {
        auto &cache = DesignImageCache::shared();
        const QUrl url = png(m_dir, u"shared"_s, {40, 20}, Qt::red);
        DesignImage first(url);
        QVERIFY(first.image().isNull()); // nothing before it is shown
        first.show();
        // A small picture may be read before the view could wait for it.
        QVERIFY(first.isReading() || !first.image().isNull());
        cache.waitForReads();
        // No event loop runs in between, so waitForReads() has to hand the results to the views as
        // well as wait for the reading to end.
        QCOMPARE(first.image().size(), QSize(40, 20));
        QVERIFY(cache.contains(url));

        const quint64 reads = cache.readsStarted();
        DesignImage second(url);
        second.show();
        // There from show() on, without any wait: a picture in the cache is taken directly and
        // starts no read.
        QCOMPARE(second.image().size(), QSize(40, 20));
        QVERIFY(!second.isReading());
        QCOMPARE(cache.readsStarted(), reads);
    }

    void viewsCreatedDuringAReadEachReadTheirOwn()
    {
        auto &cache = DesignImageCache::shared();
        const QUrl url = png(m_dir, u"twice"_s, {30, 30}, Qt::blue);
        const quint64 reads = cache.readsStarted();
        DesignImage first(url), second(url);
        first.show();
        second.show();
        cache.waitForReads();
        // Nothing is waited for between the two show() calls, so the second view finds the cache
        // still empty. Reads under way are not joined, and one address is read twice.
        QCOMPARE(cache.readsStarted(), reads + 2);
        QVERIFY(!first.image().isNull() && !second.image().isNull());
    }

    void anUnreadableAddressKeepsThePlaceholderAndIsReadAgain_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addRow("missing file") << QString();
        QTest::addRow("not an image") << u"<html>403</html>"_s;
    }
    void anUnreadableAddressKeepsThePlaceholderAndIsReadAgain()
    {
        QFETCH(QString, contents);
        auto &cache = DesignImageCache::shared();
        // The row's name goes into the file name, as in "bad-missing-file.png", because both rows
        // use the same folder. With one common name a row could find the file of the other.
        const QString path = m_dir.filePath(u"bad-%1.png"_s.arg(QTest::currentDataTag()).replace(u' ', u'-'));
        // A null string means that no file is written. An empty but non-null one would still
        // create a file.
        if (!contents.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents.toUtf8());
        }
        const QUrl url = QUrl::fromLocalFile(path);
        DesignImage view(url);
        view.show();
        cache.waitForReads();
        QVERIFY(view.image().isNull());
        QVERIFY(!view.isReading());
        // A failure is not remembered, so a file that turns up later can still be shown; the next
        // view tries again, as the count below proves.
        QVERIFY(!cache.contains(url));

        const quint64 reads = cache.readsStarted();
        DesignImage again(url);
        again.show();
        // Checked before the wait, because the read is counted when show() starts it and not when
        // it ends.
        QCOMPARE(cache.readsStarted(), reads + 1);
        cache.waitForReads();
    }

    void aLateReadForAnEarlierAddressIsNeverShown_data()
    {
        QTest::addColumn<bool>("newReadable");
        QTest::addRow("new address readable") << true;
        QTest::addRow("new address unreadable") << false;
    }
    void aLateReadForAnEarlierAddressIsNeverShown()
    {
        QFETCH(bool, newReadable);
        auto &cache = DesignImageCache::shared();
        // The old picture is large, so its read is still running when the
        // address changes; it may end before or after the new one.
        const QUrl old = png(m_dir, u"old"_s, {3000, 3000}, Qt::green);
        const QUrl next = newReadable ? png(m_dir, u"new"_s, {20, 10}, Qt::yellow)
                                      : QUrl::fromLocalFile(m_dir.filePath(u"absent.png"_s));
        DesignImage view(old);
        view.show();
        view.setUrl(next);
        cache.waitForReads();
        // A new address that cannot be read leaves the placeholder. The old picture, which may
        // have arrived by then, must not fill the gap, as it belongs to another address.
        if (newReadable)
            QCOMPARE(view.image().size(), QSize(20, 10));
        else
            QVERIFY(view.image().isNull());
        QVERIFY(cache.contains(old)); // the late result is still kept
    }

    void theOldPictureStaysUntilTheNewOneIsRead()
    {
        auto &cache = DesignImageCache::shared();
        const QUrl first = png(m_dir, u"first"_s, {10, 10}, Qt::red);
        const QUrl second = png(m_dir, u"second"_s, {12, 12}, Qt::blue);
        DesignImage view(first);
        view.show();
        cache.waitForReads();
        view.setUrl(second);
        // Checked before the new read is waited for. Keeping the old picture until then avoids a
        // flash of the placeholder on each change of address.
        QCOMPARE(view.image().size(), QSize(10, 10));
        cache.waitForReads();
        QCOMPARE(view.image().size(), QSize(12, 12));
        // No address leaves nothing to wait for, so here the old picture goes at once.
        view.setUrl(std::nullopt);
        QVERIFY(view.image().isNull());
    }

    void aPictureIsFittedWholeAndCentred_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QRectF>("space");
        QTest::addColumn<QRectF>("drawn");
        // The smaller of the two scales wins: min(400 / 100, 200 / 400) = 0.5 gives 50 × 200, and
        // (400 - 50) / 2 = 175 centres it.
        QTest::addRow("tall in wide") << QSizeF(100, 400) << QRectF(0, 0, 400, 200) << QRectF(175, 0, 50, 200);
        QTest::addRow("wide in tall") << QSizeF(400, 100) << QRectF(0, 0, 200, 400) << QRectF(0, 175, 200, 50);
        // Small pictures are enlarged too: min(100 / 10, 50 / 10) = 5 gives 50 × 50. The corner of
        // the space counts, so x is 10 + (100 - 50) / 2 = 35.
        QTest::addRow("small grows") << QSizeF(10, 10) << QRectF(10, 10, 100, 50) << QRectF(35, 10, 50, 50);
        // A side of zero has no scale, so the answer is an empty rectangle and nothing is drawn.
        QTest::addRow("empty picture") << QSizeF(0, 10) << QRectF(0, 0, 100, 50) << QRectF();
    }
    void aPictureIsFittedWholeAndCentred()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QRectF, space);
        QFETCH(QRectF, drawn);
        QCOMPARE(DesignImage::fittedRect(picture, space), drawn);
    }

    void aTallPictureLeavesTheSidesEmpty()
    {
        // In a view of 200 × 100 this picture shrinks to 10 × 100 and covers x from 95 to 105. The
        // points checked at 20 and 180 lie far outside it.
        const QUrl url = png(m_dir, u"tall"_s, {20, 200}, Qt::red);
        DesignImage view(url);
        view.resize(200, 100);
        view.show();
        DesignImageCache::shared().waitForReads();
        const QImage drawn = view.grab().toImage();
        QCOMPARE(centreOf(drawn), QColor(Qt::red));
        QVERIFY(drawn.pixelColor(20, 50) != QColor(Qt::red));
        QVERIFY(drawn.pixelColor(180, 50) != QColor(Qt::red));
    }

    // A picture drawn smaller than it is gets a copy at that size; a paint
    // never shows a copy made for another size or an earlier picture.
    void aScaledCopyIsOnlyDrawnForItsPictureAndSize()
    {
        auto &cache = DesignImageCache::shared();
        // Red above and blue below, so a copy that is cut off or made for another size shows the
        // wrong colour at one of the two points.
        QImage halves(400, 800, QImage::Format_RGB32);
        halves.fill(Qt::red);
        // The painter is a temporary and ends with this statement, so the image is finished when
        // it is saved.
        QPainter(&halves).fillRect(0, 400, 400, 400, Qt::blue);
        const QString path = m_dir.filePath(u"halves.png"_s);
        QVERIFY(halves.save(path));
        DesignImage view(QUrl::fromLocalFile(path));
        view.resize(100, 200);
        view.show();
        cache.waitForReads();
        const QImage copy = view.grab().toImage();
        // At a quarter of the size the colours meet at y = 100. Rows 40 and 160 stay clear of the
        // blended pixels there.
        QCOMPARE(copy.pixelColor(50, 40), QColor(Qt::red));
        QCOMPARE(copy.pixelColor(50, 160), QColor(Qt::blue));

        // Smaller: drawn whole at once, before a copy of the new size comes.
        view.resize(50, 100);
        const QImage whole = view.grab().toImage();
        cache.waitForReads();
        const QImage smaller = view.grab().toImage();
        for (const QImage &drawn : {whole, smaller}) {
            QCOMPARE(drawn.pixelColor(25, 20), QColor(Qt::red));
            QCOMPARE(drawn.pixelColor(25, 80), QColor(Qt::blue));
        }

        // The same size as the picture before it, so the old scaled copy would fit exactly. Only
        // knowing which picture a copy was made from keeps red and blue from being drawn.
        const QUrl green = png(m_dir, u"green"_s, {400, 800}, Qt::green);
        view.setUrl(green);
        cache.waitForReads();
        const QImage replaced = view.grab().toImage();
        QCOMPARE(replaced.pixelColor(25, 20), QColor(Qt::green));
        QCOMPARE(replaced.pixelColor(25, 80), QColor(Qt::green));
    }

    // A copy that comes back after its view is gone changes nothing.
    void aCopyForAViewThatWentIsDropped()
    {
        auto &cache = DesignImageCache::shared();
        auto *view = new DesignImage(png(m_dir, u"gone"_s, {400, 400}, Qt::red));
        view->resize(40, 40);
        view->show();
        // The read is back (and its copy asked for) once the picture shows.
        QTRY_VERIFY(!view->image().isNull());
        delete view;
        // A copy still under way comes back here, after the delete. There is nothing to compare;
        // the test passes if this does not touch the deleted view.
        cache.waitForReads();
    }

    void theBudgetDropsTheLeastRecentlyUsed()
    {
        // Three 100 × 100 pictures of 40,000 bytes each in 100,000 bytes.
        DesignImageCache cache(100'000);
        QImage picture(100, 100, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // These addresses are never read: the pictures go in through insert(), so no such files
        // need to exist.
        const QUrl a(u"file:///a.png"_s), b(u"file:///b.png"_s), c(u"file:///c.png"_s);
        cache.insert(a, picture);
        cache.insert(b, picture);
        QVERIFY(!cache.find(a).isNull()); // a is now the most recent
        // A third picture would make 120,000 bytes. Dropping b, which has gone unused the longest,
        // brings it back to 80,000.
        cache.insert(c, picture);
        QVERIFY(cache.contains(a) && cache.contains(c));
        QVERIFY(!cache.contains(b));
        QVERIFY(cache.usedBytes() <= cache.budget());

        // 200 × 200 × 4 = 160,000 bytes, more than the whole budget. It is turned away without
        // first pushing out a and c, which could not have made enough room.
        QImage huge(200, 200, QImage::Format_RGB32);
        huge.fill(Qt::black);
        cache.insert(u"file:///huge.png"_s, huge);
        QVERIFY(!cache.contains(QUrl(u"file:///huge.png"_s)));
        QVERIFY(cache.contains(a) && cache.contains(c));
    }

    void aPictureLargerThanTheBudgetIsStillShown()
    {
        auto &cache = DesignImageCache::shared();
        // The cache is shared by the whole run, so its budget is kept here and set back before the
        // checks. A failed check returns from the test at once and would leave the small budget to
        // later tests.
        const qsizetype budget = cache.budget();
        cache.setBudget(1000);
        const QUrl url = png(m_dir, u"big"_s, {100, 100}, Qt::red);
        DesignImage view(url);
        view.show();
        cache.waitForReads();
        cache.setBudget(budget);
        // The view holds the picture itself, so it shows one that the cache, with 1000 bytes for a
        // picture of 40,000, could not keep.
        QCOMPARE(view.image().size(), QSize(100, 100));
        QVERIFY(!cache.contains(url));
    }

    void picture_data() { test::appearanceRows(); }
    void picture()
    {
        const test::PictureAppearance appearance;
        const QUrl url = png(m_dir, u"frame"_s, {300, 200}, QColor(0x6EA8FE));
        QWidget row;
        row.resize(330, 110);
        // Both are children of the row and live on the stack. Declared after it, they are
        // destroyed first and take themselves off the row, which would otherwise delete them
        // again.
        DesignImage placeholder(std::nullopt, &row), shown(url, &row);
        placeholder.setGeometry(5, 5, 150, 100);
        shown.setGeometry(170, 5, 150, 100);
        row.show();
        DesignImageCache::shared().waitForReads();
        QVERIFY(appearance.save(row, u"designimage"_s));
    }

private:
    // One folder for the whole run, removed with the test object. Names are shared by all the
    // tests, so "absent.png" must stay a name that none of them writes.
    QTemporaryDir m_dir;
};

TAVORN_TEST_MAIN(DesignImageTest)
#include "tst_designimage.moc"
