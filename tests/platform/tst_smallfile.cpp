// Reading a small file whole: what passes the limit, and what is no file.
#include "TavornTest.h"

#include "platform/SmallFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavorn;

class SmallFileTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsUpToTheLimit_data()
    {
        // The "read" column says whether the content is expected back or nothing at all.
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("read");
        QTest::addRow("empty") << 0 << true;
        QTest::addRow("at the limit") << 8 << true;
        // The limit of 8 is inclusive, and a longer file is refused whole rather than cut to its
        // first 8 bytes.
        QTest::addRow("one byte over") << 9 << false;
    }
    void readsUpToTheLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, read);
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"key.p8"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes(size, 'k');
        file.write(bytes);
        // Closing writes out what QFile still buffers, so readSmallFile() finds the full size on
        // disk.
        file.close();
        // An empty file gives an optional that holds an empty array, which is not equal to
        // std::nullopt.
        QCOMPARE(readSmallFile(path, 8), read ? std::optional(bytes) : std::nullopt);
    }

    void noFileGivesNothing()
    {
        const QTemporaryDir dir;
        QCOMPARE(readSmallFile(dir.filePath(u"missing"_s), 8), std::nullopt);
        QCOMPARE(readSmallFile(dir.path(), 8), std::nullopt);
        // A device is no regular file, even one that reads.
        QCOMPARE(readSmallFile(u"/dev/zero"_s, 8), std::nullopt);
    }
};

TAVORN_TEST_MAIN(SmallFileTest)
#include "tst_smallfile.moc"
